// The leaks LeakSanitizer lets pass, compiled only into the test programs whose exceptions
// cross Qt's event dispatch on their way to the application's error box (the list in
// tests/CMakeLists.txt). Every other test program has none, so a leak there fails the run.
//
// Qt's event dispatch (QApplication::notify, QAction::activate) is built without exception
// cleanups, so when a handler's exception passes through it on its way to
// TApplication::notify the locals of those frames are never destroyed, leaving these few
// blocks. Each entry names the innermost named Qt frame of the allocation; scripts/test.sh
// unwinds with fast_unwind_on_malloc=0 so that it is on the stack:
//  - a QObject's QPointer control block, whose last weak reference was a skipped QPointer
//    local;
//  - the point data and point list of the mouse event QApplication::notify copies for a
//    parent.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QMutableEventPoint::detach\n"
           "leak:QSinglePointEvent::QSinglePointEvent\n";
}
