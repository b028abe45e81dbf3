// OpenRaster's stack.xml: groups kept as their layers, named after them, with their offsets,
// opacity and visibility; blend modes known and unknown; what a read cannot keep noted;
// hostile texts refused as the reader refuses them; and the bytes written, the same as ever
// for a picture the editor makes.

#include "pictures/OpenRasterStack.h"

#include "PeakMemory.h"
#include "TempFolder.h"
#include "ZipQt.h"
#include "document/ImageLayer.h"
#include "document/LayerStackFile.h"
#include "pictures/OpenRasterFile.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// TEST_DATA_DIR has to be defined as a string literal, since it is joined to "/" while compiling;
// name is relative to that folder.
QString DataFile(const QString& name) {
    return QStringLiteral(TEST_DATA_DIR "/") + name;
}

// Puts inside into the outermost stack of a 4 by 3 image. GroupsAreKeptAsTheirLayers expects that
// size of each of its cases, so a case that spells out its own image element must keep w='4'
// h='3'.
QByteArray Image(const QByteArray& inside) {
    return "<?xml version='1.0'?><image w='4' h='3'><stack>" + inside + "</stack></image>";
}

// A layer as a case expects it.
struct TWanted {
    // The whole name, with the names of the groups around the layer before it, joined by slashes.
    const char* Name;
    // The sum of the layer's own offset and its groups' offsets. It needs 64 bits: a group and a
    // layer both at 2147483647 come to 4294967294.
    qint64 X;
    qint64 Y;
    // The layer's own opacity multiplied by that of each group around it.
    double Opacity;
    bool Visible;
    // std::nullopt stands for a mode the editor does not know, which is not the same as Normal.
    std::optional<TBlendMode> Mode = TBlendMode::Normal;
    bool Selected = false;
};

// A fatal failure here leaves only this function, not the test that called it. The sizes are
// compared first because the loop indexes layers by the length of wanted.
void ExpectLayers(const std::vector<TOpenRasterLayer>& layers, const std::vector<TWanted>& wanted) {
    ASSERT_EQ(layers.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(wanted[i].Name);
        EXPECT_EQ(layers[i].Name.toStdString(), wanted[i].Name);
        EXPECT_EQ(layers[i].X, wanted[i].X);
        EXPECT_EQ(layers[i].Y, wanted[i].Y);
        EXPECT_DOUBLE_EQ(layers[i].Opacity, wanted[i].Opacity);
        EXPECT_EQ(layers[i].Visible, wanted[i].Visible);
        EXPECT_EQ(layers[i].Mode, wanted[i].Mode);
        EXPECT_EQ(layers[i].Selected, wanted[i].Selected);
    }
}

// Reads each text once and compares the flat list of layers and the notes. Layers come in the
// order of the text, with a group's layers where the group stood.
TEST(OpenRasterStack, GroupsAreKeptAsTheirLayers) {
    using enum TBlendMode;
    // In the first case "deep" lies at x 3 - 5 - 2 = -4 and y 4 - 7 + 1 = -2, has opacity 0.5 *
    // 0.5 * 0.8 = 0.2, and is hidden because its group "inner" is. A group without a name adds
    // neither a name nor a slash, but its opacity still counts: 0.5 * 0.5 = 0.25.
    const struct {
        const char* what;
        QByteArray xml;
        // The outermost stack gives its opacity and visibility to its layers but not its name or
        // offset: "a" comes out at 0, 0 with opacity 0.5 and hidden. A second stack directly in
        // the image is read the same way, so its layer has no group name before it.
        std::vector<TWanted> layers;
        // Empty when nothing is to be noted. The outermost stack's mode and isolation raise no
        // note, while the same attributes on an inner group do.
        TOpenRasterNotes notes;
    } cases[] = {
        {"nested groups: offsets added, opacity multiplied, visibility anded, names joined",
         Image("<stack name='outer' opacity='0.5' x='3' y='4'>"
               "<stack name='inner' opacity='0.5' visibility='hidden' x='-5' y='-7'>"
               "<layer name='deep' src='d.png' opacity='0.8' x='-2' y='1'/></stack>"
               "<layer name='after' src='a.png' x='1'/>"
               "<stack opacity='0.5'><layer name='in an unnamed group' src='u.png'/></stack>"
               "</stack><layer name='top' src='t.png' visibility='hidden' x='-9'/>"),
         {{"outer/inner/deep", -4, -2, 0.2, false},
          {"outer/after", 4, 4, 0.5, true},
          {"outer/in an unnamed group", 3, 4, 0.25, true},
          {"top", -9, 0, 1, false}},
         {}},
        {"the outermost stack is the image: its offset and its mode are not applied",
         "<image w='4' h='3'><stack name='root' x='50' y='60' opacity='0.5' "
         "visibility='hidden' composite-op='svg:multiply' isolation='isolate'>"
         "<layer name='a' src='a.png'/></stack>"
         "<stack><layer name='in a second stack' src='b.png'/></stack></image>",
         {{"a", 0, 0, 0.5, false}, {"in a second stack", 0, 0, 1, true}},
         {}},
        {"layers' modes, with or without svg:, and one the editor does not know",
         Image("<layer name='m' composite-op='svg:multiply'/><layer name='s' "
               "composite-op='screen'/><layer name='none' composite-op=''/>"
               "<layer name='unknown' composite-op='krita:dissolve'/>"),
         {{"m", 0, 0, 1, true, Multiply},
          {"s", 0, 0, 1, true, Screen},
          {"none", 0, 0, 1, true, Normal},
          {"unknown", 0, 0, 1, true, std::nullopt}},
         {.UnknownMode = true}},
        {"a group blended otherwise",
         Image("<stack name='g' composite-op='svg:multiply'><layer name='a'/></stack>"),
         {{"g/a", 0, 0, 1, true}},
         {.GroupMode = true}},
        {"a group in a mode the editor does not know",
         Image("<stack name='g' composite-op='svg:dissolve'><layer name='a'/></stack>"),
         {{"g/a", 0, 0, 1, true}},
         {.GroupMode = true, .UnknownMode = true}},
        {"an isolated group; an automatic one is kept",
         Image("<stack name='i' isolation='isolate'><layer name='a'/></stack>"
               "<stack name='auto' isolation='auto'><layer name='b'/></stack>"),
         {{"i/a", 0, 0, 1, true}, {"auto/b", 0, 0, 1, true}},
         {.GroupIsolation = true}},
        {"elements that are not pictures, in a group too",
         Image("<text>안녕</text><layer name='a'/><stack name='g'><filter type='blur'/></stack>"),
         {{"a", 0, 0, 1, true}},
         {.NotAPicture = true}},
        {"opacities that are no number or outside 0..1, and a layer with no attributes",
         Image("<layer name='nan' opacity='nan'/><layer name='inf' opacity='inf'/>"
               "<layer name='text' opacity='0.5x'/><layer name='below' opacity='-3'/>"
               "<layer name='above' opacity='7'/><stack opacity='NaN' name='g'>"
               "<layer name='half' opacity='0.5'/></stack><layer/>"),
         {{"nan", 0, 0, 1, true},
          {"inf", 0, 0, 1, true},
          {"text", 0, 0, 1, true},
          {"below", 0, 0, 0, true},
          {"above", 0, 0, 1, true},
          {"g/half", 0, 0, 0.5, true},
          {"", 0, 0, 1, true}},
         {}},
        {"the selected layer, and offsets at the 32-bit limits",
         Image("<layer name='s' selected='true'/><layer name='not' selected='yes'/>"
               "<stack x='2147483647'><layer name='far' x='2147483647' y='-2147483648'/>"
               "</stack>"),
         {{"s", 0, 0, 1, true, Normal, true},
          {"not", 0, 0, 1, true},
          {"far", 4294967294, -2147483648, 1, true}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TOpenRasterStack stack = ReadOpenRasterStack(c.xml);
        EXPECT_EQ(stack.Width, 4);
        EXPECT_EQ(stack.Height, 3);
        ExpectLayers(stack.Layers, c.layers);
        // The notes are compared as a whole, so a note too many fails a case just as a missing one
        // does.
        EXPECT_EQ(stack.Notes, c.notes);
    }
    // The layer's own opacity is kept beside the product.
    EXPECT_DOUBLE_EQ(ReadOpenRasterStack(cases[0].xml).Layers[0].OwnOpacity, 0.8);
}

// Each of the format's modes read from a layer's composite-op, with or without "svg:", and
// written back with it; other names are noted and read as none.
TEST(OpenRasterStack, TheModesOfTheFormat) {
    using enum TBlendMode;
    // Every name here starts with "svg:", which the loop below relies on when it cuts off four
    // characters to get the short form.
    const std::pair<const char*, TBlendMode> modes[] = {
        {"svg:src-over", Normal},
        {"svg:multiply", Multiply},
        {"svg:screen", Screen},
        {"svg:overlay", Overlay},
        {"svg:darken", Darken},
        {"svg:lighten", Lighten},
        {"svg:color-dodge", ColorDodge},
        {"svg:color-burn", ColorBurn},
        {"svg:hard-light", HardLight},
        {"svg:soft-light", SoftLight},
        {"svg:difference", Difference},
        {"svg:exclusion", Exclusion},
        {"svg:hue", Hue},
        {"svg:saturation", Saturation},
        {"svg:color", Color},
        {"svg:luminosity", Luminosity},
        {"svg:plus", Plus},
    };
    for (const auto& [name, mode] : modes) {
        SCOPED_TRACE(name);
        const QByteArray full(name);
        // Two layers in one text: the first with the full name, the second without the prefix,
        // such as "svg:multiply" and "multiply".
        const TOpenRasterStack stack = ReadOpenRasterStack(Image(
            "<layer composite-op='" + full + "'/><layer composite-op='" + full.mid(4) + "'/>"));
        ASSERT_EQ(stack.Layers.size(), 2u);
        EXPECT_EQ(stack.Layers[0].Mode, mode);
        EXPECT_EQ(stack.Layers[1].Mode, mode);
        EXPECT_FALSE(stack.Notes.Any());
        // Both layers are written with the full name, also the one read without the prefix, hence
        // 2. Normal is what a layer without the attribute has, so it is not written at all, hence
        // 0.
        EXPECT_EQ(WriteOpenRasterStack(stack).count("composite-op=\"" + full + "\""),
                  mode == Normal ? 0 : 2);
    }
    // Names are matched by exact case and with no blanks trimmed, and the prefix is taken off once
    // at most. "svg:" with nothing after it is unknown, whereas an empty composite-op reads as
    // Normal in the test above.
    for (const char* unknown : {"svg:darker-color", "SVG:multiply", "Multiply",
                                "svg:", "svg:svg:multiply", " multiply", "krita:multiply"}) {
        SCOPED_TRACE(unknown);
        const TOpenRasterStack stack =
            ReadOpenRasterStack(Image("<layer composite-op='" + QByteArray(unknown) + "'/>"));
        EXPECT_EQ(stack.Layers.at(0).Mode, std::nullopt);
        EXPECT_EQ(stack.Notes, (TOpenRasterNotes{.UnknownMode = true}));
    }
}

// Gives the message a text is refused with, or "read" when it is accepted, so that one table can
// hold both outcomes. Only EPlatformError counts as a refusal; another kind of exception goes
// through and fails the test.
std::string Refusal(const QByteArray& xml) {
    try {
        ReadOpenRasterStack(xml);
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "read";
}

// Each is refused with the reader's message; what is just within a limit is read.
TEST(OpenRasterStack, HostileTextsAreRefusedAsTheReaderRefusesThem) {
    // Takes the expected message from the exception itself, so the table names just the reason.
    const auto invalid = [](const char* reason) {
        return std::string(EInvalidOpenRaster(reason).what());
    };
    // depth counts the outermost stack, which Image adds, so one fewer is written here: a depth of
    // 1,024 is 1,023 groups inside that one.
    const auto nested = [](int depth, const QByteArray& inside) {
        return Image(QByteArray("<stack name='n'>").repeated(depth - 1) + inside +
                     QByteArray("</stack>").repeated(depth - 1));
    };
    // 8 << 20 is 8,388,608 characters. Both layers in longGroup would carry the group's name, so
    // the names together need about 16.8 million characters, twice what the text itself spends on
    // it.
    const QByteArray longName(8 << 20, 'g');
    const QByteArray longGroup = Image("<stack name='" + longName + "'><layer/><layer/></stack>");
    const struct {
        const char* what;
        QByteArray xml;
        // "read" where the text must be accepted. The limits are tried from both sides: 1,024 and
        // 1,025 stacks, MaxLayerCount layers and one more.
        std::string refusal;
    } cases[] = {
        {"empty", "", invalid("stack.xml has no image")},
        {"no image", "<stack><layer/></stack>", invalid("stack.xml has no image")},
        {"no size", "<image><stack/></image>", invalid("the picture's size is not valid")},
        {"a side past the limit", "<image w='70000' h='3'/>",
         invalid("the picture's size is not valid")},
        {"a size as an exponent", "<image w='1e3' h='3'/>",
         invalid("the picture's size is not valid")},
        {"a negative size", "<image w='4' h='-3'/>", invalid("the picture's size is not valid")},
        {"a layer's x past 32 bits", Image("<layer x='2147483648'/>"),
         invalid("a layer's offset is not valid")},
        {"a group's y past 32 bits", Image("<stack y='-2147483649'><layer/></stack>"),
         invalid("a layer's offset is not valid")},
        {"stacks nested 1,024 deep", nested(1024, "<layer/>"), "read"},
        {"stacks nested 1,025 deep", nested(1025, "<layer/>"), invalid("its stacks nest too deep")},
        {"not well formed", "<image w='4' h='3'><stack><layer/>",
         invalid("stack.xml is not valid")},
        {"as many layers as the limit", Image(QByteArray("<layer/>").repeated(MaxLayerCount)),
         "read"},
        {"one layer more, the text broken after it",
         Image(QByteArray("<layer/>").repeated(MaxLayerCount + 1) + "<<"), ETooManyLayers().what()},
        {"a group's long name on its layers, more than stack.xml may hold together", longGroup,
         invalid("its groups' names are too long")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text with one layer too many is also broken after that layer. Expecting the message
        // about the layers shows that reading stops at the limit and does not go on to the broken
        // end.
        EXPECT_EQ(Refusal(c.xml), c.refusal);
    }
    // An x past 64 bits is no number, as the reader has always taken it: 0.
    EXPECT_EQ(ReadOpenRasterStack(Image("<layer x='99999999999999999999'/>")).Layers[0].X, 0);
    // Each of the 1,023 inner groups adds "n/", two characters, and the layer adds "a": 2,047 in
    // all.
    EXPECT_EQ(ReadOpenRasterStack(nested(1024, "<layer name='a'/>")).Layers[0].Name.size(),
              qsizetype(2 * 1023 + 1));
}

// Long names on deeply nested groups take memory as the text does, not once a level.
TEST(OpenRasterStack, DeepGroupsWithLongNamesTakeNoMoreThanTheirText) {
    // With the outermost stack the groups nest 1,001 deep, which is still within the limit of
    // 1,024, so the text is read and not refused.
    const QByteArray open = "<stack name='" + QByteArray(8000, 'n') + "'>";
    const QByteArray xml =
        Image(open.repeated(1000) + "<layer name='a'/>" + QByteArray("</stack>").repeated(1000));
    // Made after xml and before the read, so that the growth asked for below is that of reading
    // and not of building the text.
    const TPeakMemory peak;
    const TOpenRasterStack stack = ReadOpenRasterStack(xml);
    ASSERT_EQ(stack.Layers.size(), 1u);
    // A thousand group names of 8,000 characters, each with its slash, and the "a" of the layer:
    // 8,001,001 characters.
    EXPECT_EQ(stack.Layers[0].Name.size(), qsizetype(8001 * 1000 + 1));
    // The limit is 128 MiB. The one joined name takes about 16 MB at two bytes a character;
    // keeping the joined name at every level would add up to some four thousand million characters
    // and go far past it.
    EXPECT_LT(peak.Growth(), std::uint64_t(128) << 20);
}

// Files another program wrote: what they hold, and the same list again once written flat and
// read back.
TEST(OpenRasterStack, FilesOfAnotherProgramReadAndWrittenBack) {
    // Entry takes stack.xml out of the file, so this test checks the reading of the list alone,
    // without the layers' pictures.
    const TOpenRasterStack soft =
        ReadOpenRasterStack(Entry(DataFile("soft/soft.ora"), "stack.xml"));
    EXPECT_EQ(soft.Width, 200);
    EXPECT_EQ(soft.Height, 120);
    // The list runs from the top layer down. 0.498039 is 127 / 255 as the file writes it, with six
    // decimals.
    ExpectLayers(soft.Layers, {{"multiply yellow", 20, 70, 1, true, TBlendMode::Multiply},
                               {"hidden group/magenta in hidden group", 0, 0, 1, false},
                               {"half red (opacity 0.5)", 10, 10, 0.498039, true},
                               {"soft blue", 101, 11, 1, true},
                               {"offset green", -10, 95, 1, true},
                               {"key colour", 160, 100, 1, true}});
    // The mode's name is kept as the file spells it, beside the Mode it was read as.
    EXPECT_EQ(soft.Layers[0].CompositeOp, QStringLiteral("svg:multiply"));
    EXPECT_EQ(soft.Layers[2].Source, QStringLiteral("data/layer3.png"));

    for (const char* name :
         {"soft/soft.ora", "ora/group.ora", "ora/names_hidden.ora", "ora/offsets.ora"}) {
        SCOPED_TRACE(name);
        const TOpenRasterStack read =
            ReadOpenRasterStack(Entry(DataFile(QString::fromLatin1(name)), "stack.xml"));
        // Without this a file that gave no layers would pass, as the loop over them would compare
        // nothing.
        ASSERT_FALSE(read.Layers.empty());
        EXPECT_FALSE(read.Notes.Any());
        // The written text has no groups: the joined names, summed offsets and multiplied
        // opacities have become the layers' own. Reading it back must add nothing to them, so
        // "hidden group/magenta in hidden group" returns as the plain name of one layer.
        const TOpenRasterStack back = ReadOpenRasterStack(WriteOpenRasterStack(read));
        EXPECT_EQ(back.Width, read.Width);
        EXPECT_EQ(back.Height, read.Height);
        ASSERT_EQ(back.Layers.size(), read.Layers.size());
        for (std::size_t i = 0; i < read.Layers.size(); ++i) {
            const TOpenRasterLayer& a = read.Layers[i];
            const TOpenRasterLayer& b = back.Layers[i];
            SCOPED_TRACE(a.Name.toStdString());
            EXPECT_EQ(b.Name, a.Name);
            EXPECT_EQ(b.Source, a.Source);
            EXPECT_EQ(b.X, a.X);
            EXPECT_EQ(b.Y, a.Y);
            // Opacities are rounded when written, so this holds for values as short as 0.498039;
            // one like 1e-9 would come back as 0.
            EXPECT_DOUBLE_EQ(b.Opacity, a.Opacity);
            EXPECT_EQ(b.Mode, a.Mode);
            EXPECT_EQ(b.Visible, a.Visible);
        }
    }
}

// Opacity, mode and selection stay as a new TOpenRasterLayer has them, which WrittenBytes expects
// to be written as opacity 1 with no composite-op and no selected attribute.
TOpenRasterLayer Layer(const char* name, const char* source, bool visible, qint64 x, qint64 y) {
    TOpenRasterLayer layer;
    layer.Name = QString::fromUtf8(name);
    layer.Source = QString::fromLatin1(source);
    layer.Visible = visible;
    layer.X = x;
    layer.Y = y;
    return layer;
}

// Compares whole texts, so a change in the order of attributes, the indentation or the escaping
// fails here even where a reader would see no difference.
TEST(OpenRasterStack, WrittenBytes) {
    // What the editor has always written: opacity 1, no mode, nothing selected.
    TOpenRasterStack plain;
    plain.Width = 250;
    plain.Height = 183;
    // The second name holds every character that the expected text shows escaped: the ampersand,
    // both angle brackets and the quote. Letters outside ASCII are written as they are, in UTF-8.
    plain.Layers = {Layer("Layer1", "data/layer1.png", false, 64, 64),
                    Layer("배경 & <b> \"q\"", "data/layer0.png", true, 0, 0)};
    EXPECT_EQ(WriteOpenRasterStack(plain).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<image version=\"0.0.3\" w=\"250\" h=\"183\">\n"
              "    <stack>\n"
              "        <layer name=\"Layer1\" src=\"data/layer1.png\" visibility=\"hidden\" "
              "x=\"64\" y=\"64\" opacity=\"1\"/>\n"
              "        <layer name=\"배경 &amp; &lt;b&gt; &quot;q&quot;\" src=\"data/layer0.png\" "
              "visibility=\"visible\" x=\"0\" y=\"0\" opacity=\"1\"/>\n"
              "    </stack>\n"
              "</image>\n");

    // The attributes that are written only when they differ from the usual, and values that need
    // care in writing.
    TOpenRasterStack other;
    other.Width = 200;
    other.Height = 120;
    other.Layers = {Layer("half", "data/layer2.png", true, -10, 95),
                    Layer("odd", "o.png", false, 0, 0), Layer("faint", "f.png", true, 1, 2)};
    other.Layers[0].Opacity = 0.498039;
    // Spelt without the prefix on purpose: since the mode is known, the text is made from Mode and
    // comes out as "svg:multiply".
    other.Layers[0].CompositeOp = QStringLiteral("multiply");
    other.Layers[0].Mode = TBlendMode::Multiply;
    other.Layers[0].Selected = true;
    other.Layers[1].Opacity = 0.25;
    other.Layers[1].CompositeOp = QStringLiteral("krita:dissolve");
    // With no known mode the writer falls back on CompositeOp and repeats it unchanged, so a mode
    // the editor cannot show still survives in the list.
    other.Layers[1].Mode = std::nullopt;
    // Too small for the decimals written: it must come out as "0", not with an exponent.
    other.Layers[2].Opacity = 1e-9;
    EXPECT_EQ(WriteOpenRasterStack(other).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<image version=\"0.0.3\" w=\"200\" h=\"120\">\n"
              "    <stack>\n"
              "        <layer name=\"half\" src=\"data/layer2.png\" visibility=\"visible\" "
              "x=\"-10\" y=\"95\" opacity=\"0.498039\" composite-op=\"svg:multiply\" "
              "selected=\"true\"/>\n"
              "        <layer name=\"odd\" src=\"o.png\" visibility=\"hidden\" x=\"0\" y=\"0\" "
              "opacity=\"0.25\" composite-op=\"krita:dissolve\"/>\n"
              "        <layer name=\"faint\" src=\"f.png\" visibility=\"visible\" x=\"1\" "
              "y=\"2\" opacity=\"0\"/>\n"
              "    </stack>\n"
              "</image>\n");
}

// The file the editor saves holds the stack.xml it has always written.
TEST(OpenRasterStack, TheEditorsFilesKeepTheirBytes) {
    TLayerList layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back(std::make_unique<TImageLayer>(250, 183));
    // A layer's written offset follows from where its pixels are. This pixel at 10, 20 gives 0, 0,
    // while the one at 100, 70 in the next layer gives 64, 64, the multiples of 64 at or below it.
    // The third layer stays empty and is written at 0, 0.
    layers[0]->PutPixel(10, 20, RGB(1, 2, 3));
    layers[0]->SetName("배경 & <b>");
    layers[1]->PutPixel(100, 70, RGB(4, 5, 6));
    layers[1]->SetVisible(false);
    const TTempFolder dir;
    const QString path = QString::fromStdString(dir.Path("plain.ora"));
    WriteOpenRaster(path, layers, 250, 183);
    // The editor's list runs from the bottom layer up and stack.xml from the top down, so the last
    // layer comes first. The numbers in the file names, and in the names of the two layers not
    // named here, are still the places in the editor's list.
    EXPECT_EQ(Entry(path, "stack.xml").toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<image version=\"0.0.3\" w=\"250\" h=\"183\">\n"
              "    <stack>\n"
              "        <layer name=\"Layer2\" src=\"data/layer2.png\" visibility=\"visible\" "
              "x=\"0\" y=\"0\" opacity=\"1\"/>\n"
              "        <layer name=\"Layer1\" src=\"data/layer1.png\" visibility=\"hidden\" "
              "x=\"64\" y=\"64\" opacity=\"1\"/>\n"
              "        <layer name=\"배경 &amp; &lt;b&gt;\" src=\"data/layer0.png\" "
              "visibility=\"visible\" x=\"0\" y=\"0\" opacity=\"1\"/>\n"
              "    </stack>\n"
              "</image>\n");
}

// A layer's opacity and mode are saved with it and read back as they were.
TEST(OpenRasterStack, ALayersOpacityAndModeAreSavedAndReadBack) {
    TLayerList layers;
    for (int i = 0; i < 2; ++i) {
        layers.push_back(std::make_unique<TImageLayer>(20, 10));
        layers.back()->PutPixel(i, 1, RGB(200, 100, 50));
    }
    // 127 / 255 is written as 0.498039, and 0.498039 * 255 is 126.99995. The reader therefore has
    // to round to the nearest whole number; cutting off the fraction would give 126.
    layers[1]->SetOpacity(127);
    layers[1]->SetMode(TBlendMode::Screen);
    const TTempFolder dir;
    const QString path = QString::fromStdString(dir.Path("look.ora"));
    WriteOpenRaster(path, layers, 20, 10);
    EXPECT_TRUE(Entry(path, "stack.xml")
                    .contains("<layer name=\"Layer1\" src=\"data/layer1.png\" "
                              "visibility=\"visible\" x=\"0\" y=\"0\" opacity=\"0.498039\" "
                              "composite-op=\"svg:screen\"/>"));
    const TLoadedLayers back = ReadOpenRaster(path);
    ASSERT_EQ(back.Layers.size(), 2u);
    EXPECT_EQ(back.Layers[1]->Opacity(), 127);
    EXPECT_EQ(back.Layers[1]->Mode(), TBlendMode::Screen);
    // The bottom layer was left as it was made, so the other layer's opacity and mode must not
    // have reached it.
    EXPECT_EQ(back.Layers[0]->Opacity(), 255);
    EXPECT_EQ(back.Layers[0]->Mode(), TBlendMode::Normal);
}

// The reader hands the stack beside the layers: their group names, and the notes.
TEST(OpenRasterStack, TheReaderGivesTheStackWithItsNotes) {
    // The result is empty for a file that is not taken as OpenRaster, so it is checked before it
    // is used.
    const std::optional<TOpenRasterRead> soft = ReadIfOpenRaster(DataFile("soft/soft.ora"));
    ASSERT_TRUE(soft);
    ASSERT_EQ(soft->Picture.Layers.size(), 6u);
    ASSERT_EQ(soft->Stack.Layers.size(), 6u);
    // Picture lists the layers from the bottom up and Stack from the top down. Of six layers,
    // number 4 in Picture is number 1 in Stack, and Picture's number 5 is Stack's number 0.
    EXPECT_EQ(soft->Picture.Layers[4]->Name(), "hidden group/magenta in hidden group");
    EXPECT_FALSE(soft->Picture.Layers[4]->Visible());
    EXPECT_EQ(soft->Stack.Layers[0].Mode, TBlendMode::Multiply);
    // The layers take the opacity and mode the stack gives them.
    EXPECT_EQ(soft->Picture.Layers[5]->Mode(), TBlendMode::Multiply);
    // "half red", number 2 in Stack: its 0.498039 becomes 127 of 255.
    EXPECT_EQ(soft->Picture.Layers[3]->Opacity(), 127);
    EXPECT_EQ(soft->Picture.Layers[2]->Opacity(), 255);
    EXPECT_EQ(soft->Picture.Layers[2]->Mode(), TBlendMode::Normal);
    EXPECT_FALSE(soft->Stack.Notes.Any());

    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::blue);
    QByteArray png;
    {
        // The buffer writes into png and is closed at the end of this block, before png goes into
        // the zip.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixel.save(&buffer, "png");
    }
    const TTempFolder dir;
    const QString path = QString::fromStdString(dir.Path("notes.ora"));
    {
        // The block closes the file, which writes out what is still buffered, before the reader
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The mimetype entry comes first, as the format asks. The text element and the group's
        // mode are there to raise one note each.
        file.write(Zip({{"mimetype", "image/openraster"},
                        {"stack.xml", Image("<text>글</text><stack name='g' composite-op="
                                            "'svg:screen'><layer src='a.png' name='a'/></stack>")},
                        {"a.png", png}}));
    }
    const std::optional<TOpenRasterRead> noted = ReadIfOpenRaster(path);
    ASSERT_TRUE(noted);
    ASSERT_EQ(noted->Picture.Layers.size(), 1u);
    EXPECT_EQ(noted->Picture.Layers[0]->Name(), "g/a");
    // The group's mode, svg:screen, is one the editor knows, so UnknownMode must stay unset
    // although the mode is not applied to the group.
    EXPECT_EQ(noted->Stack.Notes, (TOpenRasterNotes{.GroupMode = true, .NotAPicture = true}));
}

TEST(OpenRasterStack, EachNoteIsOneSentence) {
    EXPECT_TRUE(OpenRasterNoteTexts({}).isEmpty());
    // Set one at a time, in the order in which the sentences are expected when all four are set
    // together below.
    const TOpenRasterNotes each[] = {{.GroupMode = true},
                                     {.GroupIsolation = true},
                                     {.UnknownMode = true},
                                     {.NotAPicture = true}};
    QStringList sentences;
    for (const TOpenRasterNotes& notes : each) {
        const QStringList texts = OpenRasterNoteTexts(notes);
        // Has to be fatal, as the next lines take the first text.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_FALSE(sentences.contains(texts[0]));
        sentences << texts[0];
    }
    // The values fill the notes by position, in the order the fields are declared. Together they
    // must give the same four sentences as they did singly, none merged or left out.
    EXPECT_EQ(OpenRasterNoteTexts({true, true, true, true}), sentences);
}

} // namespace

namespace {

// Krita's file with a soft stroke, a layer at opacity 0.498, one in multiply, a hidden group
// and a layer past the left edge, read and written again: the merged image the editor writes
// is Krita's own rendering within 1 per channel, premultiplied (the block of exactly the key
// colour is black in the editor's, one level from Krita's).
TEST(OpenRasterSoft, AnotherProgramsFileRendersAsThatProgramRendersIt) {
    const TLoadedLayers picture = ReadOpenRaster(DataFile("soft/soft.ora"));
    TTempFolder dir;
    const QString saved = QString::fromStdString(dir.Path("again.ora"));
    WriteOpenRaster(saved, picture.Layers, picture.Width, picture.Height);
    // Premultiplied, so that a colour counts only as far as its alpha lets it show: two pixels
    // that are both fully transparent compare equal whatever colour lies under them.
    const QImage ours = QImage::fromData(Entry(saved, "mergedimage.png"), "PNG")
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage krita = QImage(DataFile("soft/soft.krita.png"))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The loops below go by Krita's size and read the rows of both pictures, so different sizes
    // have to stop the test here.
    ASSERT_EQ(ours.size(), krita.size());
    int worst = 0;
    for (int y = 0; y < krita.height(); ++y) {
        const std::uint8_t* a = ours.constScanLine(y);
        const std::uint8_t* b = krita.constScanLine(y);
        // Four bytes a pixel, so the alpha is compared along with the three colours.
        for (int i = 0; i < krita.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    EXPECT_LE(worst, 1);
    // The partial alpha itself is kept: the soft stroke's edge is neither 0 nor 255.
    bool partial = false;
    // Looks at the layers as read, not at the merged picture: one tile marked translucent in any
    // layer is enough. Were alpha cut to fully clear or fully opaque on reading, there would be
    // none.
    for (const auto& layer : picture.Layers)
        layer->Surface().ForEachTile(layer->Surface().BoundsRect(), [&](const TTilePart& tile) {
            partial |= tile.Content == TTileContent::Translucent;
        });
    EXPECT_TRUE(partial);
}

} // namespace
