<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>ErrorMessage</name>
    <message>
        <source>파일이 손상되었습니다</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>레이어 파일이 아닙니다</source>
        <translation>it is not a layer file</translation>
    </message>
    <message>
        <source>지원하지 않는 형식입니다</source>
        <translation>its format is not supported</translation>
    </message>
    <message>
        <source>메모리가 부족합니다</source>
        <translation>there is not enough memory</translation>
    </message>
    <message>
        <source>레이어가 너무 많습니다</source>
        <translation>it has too many layers</translation>
    </message>
    <message>
        <source>파일을 열 수 없습니다</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>파일을 만들 수 없습니다</source>
        <translation>the file cannot be created</translation>
    </message>
    <message>
        <source>디스크가 가득 찼습니다</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>쓰는 중 오류가 났습니다</source>
        <translation>an error occurred while writing</translation>
    </message>
    <message>
        <source>%1을(를) 저장할 수 없습니다</source>
        <translation>%1 cannot be saved</translation>
    </message>
    <message>
        <source>%1을(를) 불러올 수 없습니다</source>
        <translation>%1 cannot be loaded</translation>
    </message>
    <message>
        <source>작업을 마칠 수 없습니다</source>
        <translation>The command could not be completed</translation>
    </message>
    <message>
        <source>알 수 없는 오류가 발생했습니다</source>
        <translation>an unknown error occurred</translation>
    </message>
</context>
<context>
    <name>OpenRasterFile</name>
    <message>
        <source>OpenRaster 파일이 올바르지 않습니다: %1</source>
        <translation>The OpenRaster file is not valid: %1</translation>
    </message>
</context>
<context>
    <name>OpenRasterStack</name>
    <message>
        <source>그룹의 분리 합성(isolation)은 유지되지 않았습니다.</source>
        <translation>A group&apos;s isolation was not kept.</translation>
    </message>
    <message>
        <source>알 수 없는 혼합 모드는 보통 모드로 읽었습니다.</source>
        <translation>Blend modes this editor does not know were read as normal.</translation>
    </message>
    <message>
        <source>그림이 아닌 레이어(텍스트, 필터 등)는 읽지 않았습니다.</source>
        <translation>Layers that are not pictures (text, filters and the like) were left out.</translation>
    </message>
    <message>
        <source>그룹의 혼합 모드는 유지되지 않았습니다. 그룹 안의 레이어는 하나씩 합성됩니다.</source>
        <translation>A group&apos;s blend mode was not kept: the layers in the group are blended one by one.</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>%1 파일은 저장할 수 없는 형식입니다. 그림은 %2 형식으로 저장할 수 있습니다.</source>
        <translation>%1 is in a format that cannot be saved. Pictures can be saved as %2.</translation>
    </message>
</context>
<context>
    <name>SaveQuestion</name>
    <message>
        <source>변경된 내용을 저장하시겠습니까?</source>
        <translation>Do you want to save your changes?</translation>
    </message>
    <message>
        <source>저장</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>저장 안 함</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>계속</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>이 형식은 %1 을(를) 저장할 수 없습니다. 계속할까요?</source>
        <translation>This format cannot keep %1. Continue?</translation>
    </message>
    <message>
        <source>다른 형식으로 저장</source>
        <translation>Save in Another Format</translation>
    </message>
</context>
<context>
    <name>TBlendMode</name>
    <message>
        <source>보통</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>곱하기</source>
        <translation>Multiply</translation>
    </message>
    <message>
        <source>스크린</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>오버레이</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>어둡게</source>
        <translation>Darken</translation>
    </message>
    <message>
        <source>밝게</source>
        <translation>Lighten</translation>
    </message>
    <message>
        <source>색상 닷지</source>
        <translation>Color Dodge</translation>
    </message>
    <message>
        <source>색상 번</source>
        <translation>Color Burn</translation>
    </message>
    <message>
        <source>하드 라이트</source>
        <translation>Hard Light</translation>
    </message>
    <message>
        <source>소프트 라이트</source>
        <translation>Soft Light</translation>
    </message>
    <message>
        <source>차이</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>제외</source>
        <translation>Exclusion</translation>
    </message>
    <message>
        <source>색조</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>채도</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>색상</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>광도</source>
        <translation>Luminosity</translation>
    </message>
    <message>
        <source>더하기</source>
        <translation>Addition</translation>
    </message>
</context>
<context>
    <name>TBusyCursor</name>
    <message>
        <source>%1 파일을 불러오는 중입니다...</source>
        <translation>Loading %1...</translation>
    </message>
    <message>
        <source>%1 파일을 저장하는 중입니다...</source>
        <translation>Saving %1...</translation>
    </message>
</context>
<context>
    <name>TKeysDialog</name>
    <message>
        <source>단축키</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>동작</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>키</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TLayerPropertiesDialog</name>
    <message>
        <source>레이어 속성</source>
        <translation>Layer Properties</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>불투명도</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>혼합 모드</source>
        <translation>Blend mode</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>%1 파일을 불러올 수 없습니다.</source>
        <translation>The file %1 cannot be loaded.</translation>
    </message>
    <message>
        <source>메모리가 부족하여 그림을 창 크기만큼 늘리지 못했습니다. 그림 밖은 검게 보입니다.</source>
        <translation>There is not enough memory to grow the picture to the size of the window. Beyond the picture the canvas is black.</translation>
    </message>
    <message>
        <source>불러오기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>저장하기</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>그림 불러오기</source>
        <translation>Import Picture</translation>
    </message>
    <message>
        <source>화면 저장</source>
        <translation>Save Screen</translation>
    </message>
    <message>
        <source>다른 이름으로 저장...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>실행 취소</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>다시 실행</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>복사</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>붙여넣기</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>File</translation>
    </message>
    <message>
        <source>최근 파일</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>편집</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>사각영역</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>비정형영역</source>
        <translation>Lasso</translation>
    </message>
    <message>
        <source>펜</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>붓</source>
        <translation>Brush</translation>
    </message>
    <message>
        <source>채우기</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>네모</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>동그라미</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>직선</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>지우개</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>스포이트</source>
        <translation>Eyedropper</translation>
    </message>
    <message>
        <source>오리기</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>레이어 목록</source>
        <translation>Layers</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Ins</source>
        <translation>Ins</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>색 선택</source>
        <translation>Select Colour</translation>
    </message>
    <message>
        <source>끝내기</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>위로</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>아래로</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>복제</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>아래 레이어와 합치기</source>
        <translation>Merge Down</translation>
    </message>
    <message>
        <source>보이는 레이어 합치기</source>
        <translation>Flatten Visible Layers</translation>
    </message>
    <message>
        <source>이름 바꾸기</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>레이어</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>새 레이어</source>
        <translation>New Layer</translation>
    </message>
    <message>
        <source>레이어 삭제</source>
        <translation>Delete Layer</translation>
    </message>
    <message>
        <source>합치기</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>보이는 것 병합</source>
        <translation>Flatten visible</translation>
    </message>
    <message>
        <source>Image layer file(*.ilf)</source>
        <translation>Image layer file(*.ilf)</translation>
    </message>
    <message>
        <source>레이어 파일 저장하기</source>
        <translation>Save Layer File</translation>
    </message>
    <message>
        <source>레이어 파일 불러오기</source>
        <translation>Open Layer File</translation>
    </message>
    <message>
        <source>모든 그림</source>
        <translation>All pictures</translation>
    </message>
    <message>
        <source>다른 이름으로 저장</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>반투명한 가장자리가 줄었습니다</source>
        <translation>Soft edges were reduced</translation>
    </message>
    <message>
        <source>레이어가 합쳐져 저장됩니다</source>
        <translation>The layers will be saved merged into one</translation>
    </message>
    <message>
        <source>반투명한 가장자리가 줄어든 채 저장됩니다</source>
        <translation>The picture will be saved with its soft edges reduced</translation>
    </message>
    <message>
        <source>그림 저장하기</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>All pictures</source>
        <translation>All pictures</translation>
    </message>
    <message>
        <source>Bitmap image (*.bmp)</source>
        <translation>Bitmap image (*.bmp)</translation>
    </message>
    <message>
        <source>사용 설명서</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>단축키</source>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>Tessaro 정보</source>
        <translation>About Tessaro</translation>
    </message>
    <message>
        <source>언어</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>시스템 설정에 따름</source>
        <translation>As the System Is Set</translation>
    </message>
    <message>
        <source>도움말</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>ko</source>
        <comment>the language code of the user guide to open</comment>
        <translation>en</translation>
    </message>
    <message>
        <source>사용 설명서를 찾을 수 없습니다.</source>
        <translation>The user guide cannot be found.</translation>
    </message>
    <message>
        <source>사용 설명서를 브라우저로 열 수 없습니다: %1</source>
        <translation>The user guide cannot be opened in the browser: %1</translation>
    </message>
    <message>
        <source>떠 있는 조각을 한 픽셀 옮기기</source>
        <translation>Move the floating piece one pixel</translation>
    </message>
    <message>
        <source>화살표</source>
        <translation>Arrow keys</translation>
    </message>
    <message>
        <source>떠 있는 조각을 열 픽셀 옮기기</source>
        <translation>Move the floating piece ten pixels</translation>
    </message>
    <message>
        <source>떠 있는 조각 내려놓기</source>
        <translation>Drop the floating piece</translation>
    </message>
    <message>
        <source>떠 있는 조각을 제자리로</source>
        <translation>Put the floating piece back</translation>
    </message>
    <message>
        <source>떠 있는 조각 버리기</source>
        <translation>Discard the floating piece</translation>
    </message>
    <message>
        <source>정사각형, 원, 45° 단위 직선</source>
        <translation>Square, circle, line in steps of 45°</translation>
    </message>
    <message>
        <source>끌기</source>
        <translation>Drag</translation>
    </message>
    <message>
        <source>앞 획의 끝에서 직선으로</source>
        <translation>Straight line from the end of the last stroke</translation>
    </message>
    <message>
        <source>누르기</source>
        <translation>Press</translation>
    </message>
    <message>
        <source>둘째 색으로 그리기</source>
        <translation>Draw with the second colour</translation>
    </message>
    <message>
        <source>오른쪽 단추</source>
        <translation>Right button</translation>
    </message>
    <message>
        <source>포인터를 중심으로 확대, 축소</source>
        <translation>Zoom in or out about the pointer</translation>
    </message>
    <message>
        <source>휠</source>
        <translation>Wheel</translation>
    </message>
    <message>
        <source>옆으로 스크롤</source>
        <translation>Scroll sideways</translation>
    </message>
    <message>
        <source>그림 끌어 옮기기</source>
        <translation>Drag the picture</translation>
    </message>
    <message>
        <source>가운데 단추 끌기, Space와 왼쪽 단추 끌기</source>
        <translation>Middle button drag, Space and left button drag</translation>
    </message>
    <message>
        <source>굵기 상자에서 창으로 돌아가기</source>
        <translation>Back to the window from the width box</translation>
    </message>
    <message>
        <source>Tessaro %1
레이어를 쌓아 그리는 그림 편집기

라이선스: %2
Qt %3</source>
        <translation>Tessaro %1
A raster editor that paints on a stack of layers

Licence: %2
Qt %3</translation>
    </message>
    <message>
        <source>Tessaro를 다시 시작하면 고른 언어로 보입니다.</source>
        <translation>Tessaro will show the chosen language when it is started again.</translation>
    </message>
    <message>
        <source>GIMP palette (*.gpl)</source>
        <translation>GIMP palette (*.gpl)</translation>
    </message>
    <message>
        <source>팔레트</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>팔레트 불러오기...</source>
        <translation>Load Palette...</translation>
    </message>
    <message>
        <source>팔레트 저장하기...</source>
        <translation>Save Palette...</translation>
    </message>
    <message>
        <source>기본 팔레트</source>
        <translation>Default Palette</translation>
    </message>
    <message>
        <source>팔레트의 앞 색</source>
        <translation>Previous Palette Colour</translation>
    </message>
    <message>
        <source>팔레트의 다음 색</source>
        <translation>Next Palette Colour</translation>
    </message>
    <message>
        <source>팔레트 불러오기</source>
        <translation>Load Palette</translation>
    </message>
    <message>
        <source>팔레트 저장하기</source>
        <translation>Save Palette</translation>
    </message>
    <message>
        <source>%1: 색 %2개 가운데 처음 %3개만 불러왔습니다.</source>
        <translation>%1: only the first %3 of its %2 colours were loaded.</translation>
    </message>
    <message>
        <source>좌우 뒤집기</source>
        <translation>Flip Horizontally</translation>
    </message>
    <message>
        <source>상하 뒤집기</source>
        <translation>Flip Vertically</translation>
    </message>
    <message>
        <source>시계 방향으로 90° 회전</source>
        <translation>Rotate 90° Clockwise</translation>
    </message>
    <message>
        <source>시계 반대 방향으로 90° 회전</source>
        <translation>Rotate 90° Counter-clockwise</translation>
    </message>
    <message>
        <source>180° 회전</source>
        <translation>Rotate 180°</translation>
    </message>
    <message>
        <source>새 그림...</source>
        <translation>New Picture...</translation>
    </message>
    <message>
        <source>그림 내보내기...</source>
        <translation>Export Picture...</translation>
    </message>
    <message>
        <source>창 크기에 맞춤</source>
        <translation>Follow the Window</translation>
    </message>
    <message>
        <source>캔버스 크기...</source>
        <translation>Canvas Size...</translation>
    </message>
    <message>
        <source>그림 크기...</source>
        <translation>Picture Size...</translation>
    </message>
    <message>
        <source>선택 영역으로 자르기</source>
        <translation>Crop to Selection</translation>
    </message>
    <message>
        <source>그림</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>잘라내기</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>모두 선택</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>제목 없음</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>숨겨진 레이어에는 그릴 수 없습니다</source>
        <translation>A hidden layer cannot be drawn on</translation>
    </message>
    <message>
        <source>이곳에는 색이 없습니다</source>
        <translation>There is no colour here</translation>
    </message>
    <message>
        <source>둘째 색</source>
        <translation>Second colour</translation>
    </message>
    <message>
        <source>둘째 색: 오른쪽 단추로 그립니다 (X: 바꾸기)</source>
        <translation>Second colour: the right button draws with it (X: swap)</translation>
    </message>
    <message>
        <source>그리기 색 (X: 바꾸기)</source>
        <translation>Drawing colour (X: swap)</translation>
    </message>
    <message>
        <source>색 바꾸기</source>
        <translation>Swap Colours</translation>
    </message>
    <message>
        <source>가늘게</source>
        <translation>Narrower</translation>
    </message>
    <message>
        <source>굵게</source>
        <translation>Wider</translation>
    </message>
    <message>
        <source>확대</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>축소</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>실제 크기 (100%)</source>
        <translation>Actual Size (100%)</translation>
    </message>
    <message>
        <source>화면에 맞춤</source>
        <translation>Fit to View</translation>
    </message>
    <message>
        <source>격자</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>보기</source>
        <translation>View</translation>
    </message>
    <message>
        <source>그림 내보내기</source>
        <translation>Export Picture</translation>
    </message>
    <message>
        <source>복제</source>
        <comment>the narrow button</comment>
        <translation>Dup</translation>
    </message>
    <message>
        <source>요술봉</source>
        <translation>Wand</translation>
    </message>
    <message>
        <source>선택에 더하기</source>
        <translation>Add to selection</translation>
    </message>
    <message>
        <source>선택에서 빼기</source>
        <translation>Subtract from selection</translation>
    </message>
    <message>
        <source>선택과 겹치는 곳</source>
        <translation>Intersect with selection</translation>
    </message>
    <message>
        <source>선택 해제</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>선택 반전</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>선택한 픽셀 지우기</source>
        <translation>Clear the selected pixels</translation>
    </message>
    <message>
        <source>글자</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>글자 상자에서 줄 바꾸기</source>
        <translation>New line in the text box</translation>
    </message>
    <message>
        <source>글자 놓기</source>
        <translation>Place the text</translation>
    </message>
    <message>
        <source>, 상자 밖 누르기, 다른 도구</source>
        <translation>, a click outside the box, another tool</translation>
    </message>
    <message>
        <source>글자 상자 닫기</source>
        <translation>Close the text box</translation>
    </message>
    <message>
        <source>글자가 너무 커서 놓을 수 없습니다</source>
        <translation>The text is too large to place</translation>
    </message>
    <message>
        <source>레이어 속성...</source>
        <translation>Layer Properties...</translation>
    </message>
    <message>
        <source>속성...</source>
        <translation>Properties...</translation>
    </message>
    <message>
        <source>부분 투명도</source>
        <translation>partial transparency</translation>
    </message>
    <message>
        <source>레이어 불투명도</source>
        <translation>layer opacity</translation>
    </message>
    <message>
        <source>혼합 모드</source>
        <translation>blend modes</translation>
    </message>
</context>
<context>
    <name>TPictureSizeDialog</name>
    <message>
        <source>새 그림</source>
        <translation>New Picture</translation>
    </message>
    <message>
        <source>캔버스 크기</source>
        <translation>Canvas Size</translation>
    </message>
    <message>
        <source>그림 크기</source>
        <translation>Picture Size</translation>
    </message>
    <message>
        <source>너비</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>높이</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>기준</source>
        <translation>Anchor</translation>
    </message>
    <message>
        <source>픽셀</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>퍼센트</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>단위</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>가로세로 비율 유지</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>가장 가까운 픽셀</source>
        <translation>Nearest pixel</translation>
    </message>
    <message>
        <source>부드럽게</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>다시 샘플링</source>
        <translation>Resampling</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TRecoveryDialog</name>
    <message>
        <source>복구</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>나중에</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>복구할 작업이 있습니다. 작업마다 복구할지, 삭제할지, 나중에 다시 물을지 고르십시오.</source>
        <translation>There is work to recover. Choose for each work whether to restore it, delete it or be asked again later.</translation>
    </message>
    <message>
        <source>모두 삭제</source>
        <translation>Delete All</translation>
    </message>
    <message>
        <source>모두 나중에</source>
        <translation>All Later</translation>
    </message>
</context>
<context>
    <name>TRecoveryGuard</name>
    <message>
        <source>제목 없음</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>메모리가 부족하여 복구 파일을 지금 불러올 수 없습니다. 나중에 다시 시도합니다.</source>
        <translation>There is not enough memory to load these recovery files now. They will be offered again later.</translation>
    </message>
    <message>
        <source>심볼릭 링크입니다</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>폴더가 아닙니다</source>
        <translation>it is not a folder</translation>
    </message>
    <message>
        <source>다른 사용자의 폴더입니다</source>
        <translation>it is another user&apos;s folder</translation>
    </message>
    <message>
        <source>복구 파일이 손상되어 불러오지 않았습니다.</source>
        <translation>A recovery file is damaged and was not loaded.</translation>
    </message>
    <message>
        <source>복구 파일 %1개가 손상되어 불러오지 않았습니다. 이름 끝에 %2를 붙여 따로 두었습니다.</source>
        <translation>%1 recovery files are damaged and were not loaded. They were put aside with %2 added to their names.</translation>
    </message>
    <message>
        <source>외 %1개</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>복구 폴더를 쓸 수 없어 작업을 복구 파일로 보관하지 않습니다: %1
%2</source>
        <translation>The recovery folder cannot be used, so work is not kept in recovery files: %1
%2</translation>
    </message>
</context>
<context>
    <name>TToolOptionsBar</name>
    <message>
        <source>굵기</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>테두리만</source>
        <translation>Outline only</translation>
    </message>
    <message>
        <source>테두리와 채우기 (안은 둘째 색)</source>
        <translation>Outline and fill (the inside in the second colour)</translation>
    </message>
    <message>
        <source>채운 도형</source>
        <translation>Filled figure</translation>
    </message>
    <message>
        <source>굵기 1-%1 px ([ / ])</source>
        <translation>Width 1-%1 px ([ / ])</translation>
    </message>
    <message>
        <source>허용치</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <source>허용치 0-255: 채널마다 이만큼 다른 색까지</source>
        <translation>Tolerance 0-255: colours this far apart in each channel at most</translation>
    </message>
    <message>
        <source>모든 같은 색</source>
        <translation>All alike</translation>
    </message>
    <message>
        <source>보이는 그림에서</source>
        <translation>Visible picture</translation>
    </message>
    <message>
        <source>글꼴</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>글자 크기 1-%1 px</source>
        <translation>Text size 1-%1 px</translation>
    </message>
    <message>
        <source>굵게</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>기울임</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>부드럽게</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>부드러운 가장자리</source>
        <translation>Smooth edges</translation>
    </message>
    <message>
        <source>가운데 맞춤</source>
        <translation>Align centre</translation>
    </message>
    <message>
        <source>오른쪽 맞춤</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>왼쪽 맞춤</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>가</source>
        <comment>the bold button&apos;s letter</comment>
        <translation>Ab</translation>
    </message>
    <message>
        <source>가</source>
        <comment>the italic button&apos;s letter</comment>
        <translation>Ab</translation>
    </message>
    <message>
        <source>경도</source>
        <translation>Hardness</translation>
    </message>
    <message>
        <source>붓의 경도: 100%는 단단한 원, 낮을수록 가장자리로 옅어짐</source>
        <translation>The brush&apos;s hardness: 100% is a hard disc, less fades towards the edge</translation>
    </message>
</context>
</TS>
