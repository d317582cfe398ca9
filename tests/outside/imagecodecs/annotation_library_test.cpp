// ilanot32.dll through its exports: all 33 entries, editing with the mouse
// over a zoomed picture, burning into a bitmap, drawing on the window, the
// ".ant" file per page, and the stream entries.
#include "tests/outside/imagecodecs/library_helpers.h"

namespace imagelib::testing {
namespace {

// Resolves each entry by its exported name. lib is declared first, and members are built in
// declaration order, so the module is loaded before any Entry call uses it.
struct Anno {
  Library lib{"ilanot32.dll"};
  InitAnnotationProc init = lib.Entry<InitAnnotationProc>("InitAnnotation");
  AnnoCtlProc destroy = lib.Entry<AnnoCtlProc>("DestroyAnnotation");
  AnnoCtlProc count = lib.Entry<AnnoCtlProc>("IsAnnotation");
  AnnoCtlProc clear = lib.Entry<AnnoCtlProc>("ClearAnnotation");
  MouseMonProc mouse = lib.Entry<MouseMonProc>("MouseMon");
  MenuMsgProc menu = lib.Entry<MenuMsgProc>("MenuMsg");
  DrawAnnotationProc draw = lib.Entry<DrawAnnotationProc>("DrawAnnotation");
  HardDrawAnnotationProc burn = lib.Entry<HardDrawAnnotationProc>("HardDrawAnnotation");
  AnnoFileProc load = lib.Entry<AnnoFileProc>("LoadAnnotation");
  AnnoFileProc save = lib.Entry<AnnoFileProc>("SaveAnnotation");
};

// One instance, made on first use, so the library loads once for every test in the file and stays
// loaded until the process ends.
Anno& A() {
  static Anno a;
  return a;
}

// The done callback handed to InitAnnotation, with the control's doneCalls as its data. It counts
// each call and answers 1; a finished rectangle drag is expected to call it once.
int16_t __cdecl CountDone(void* data) {
  ++*static_cast<int*>(data);
  return 1;
}

// A control stand-in: any address works as the key; a window to draw on
// (shown only when a test looks at it: showing costs time under Wine).
struct Control {
  int doneCalls = 0;
  HWND window;
  // The library reads its pen settings from this file, which is written before InitAnnotation
  // runs.
  std::string ini = TempPath("il_anno.ini");
  explicit Control(bool shown = false)
      : window(CreateWindowA("STATIC", "", WS_POPUP | (shown ? WS_VISIBLE : 0), 0, 0, 200, 150, nullptr, nullptr,
                             nullptr, nullptr)) {
    // As a COLORREF, 255 puts 255 in the low byte, which is red: RGB(255, 0, 0). The burn checks
    // look for exactly this colour.
    WritePrivateProfileStringA("Annotations", "Colour", "255", ini.c_str());  // red
    WritePrivateProfileStringA("Annotations", "PenWidth", "1", ini.c_str());
    // The control's own address is the key in every later call.
    EXPECT_GT(A().init(this, window, &doneCalls, CountDone, ini.c_str()), 0);
  }
  // Unregisters the control while its window still exists, then removes the window and the ini
  // file.
  ~Control() {
    A().destroy(this);
    DestroyWindow(window);
    DeleteFileA(ini.c_str());
  }
};

// Packs a point the way mouse messages carry it in lParam: x in the low 16 bits, y in the high.
// Point(20, 20) is 0x00140014. The mask keeps a negative x from spilling into y.
uint32_t Point(int x, int y) { return uint32_t(x & 0xFFFF) | uint32_t(y) << 16; }

// Draws the control's annotations into a fresh white 24-bit bitmap of w by h, 50 by 40 by default.
// Returns the pixels row by row, so (x, y) is at y * w + x.
std::vector<Colour> Burned(Control& c, int w = 50, int h = 40) {
  HBITMAP white = MakeBitmap(w, h, 24, {{255, 255, 255}}, [](int, int) { return 0; });
  EXPECT_GT(A().burn(&c, white), 0);
  auto px = Pixels(white);
  DeleteObject(white);
  return px;
}

TEST(Annotations, EveryEntryIsExported) {
  const char* names[] = {
      "MouseMon", "IsAnnotation", "InitAnnotation", "DestroyAnnotation", "DrawAnnotation", "HardDrawAnnotation",
      "MenuMsg", "LoadAnnotation", "SaveAnnotation", "ClearAnnotation", "RubberBandOFF", "StreamSaveAnnotation",
      "StreamLoadAnnotation", "CreateRectangle", "CreateEllipse", "CreateHilite", "CreateLine", "CreatePointer",
      "CreatePolyline", "CreateFreehand", "CreatePolygon", "CreateImage", "CreateLabel", "CreateNotes",
      "CreateStamp", "RemoveAnnotation", "StreamRemoveAnnotation", "InsertAnnotation", "StreamInsertAnnotation",
      "ExchangeAnnotation", "StreamExchangeAnnotation", "CopyAnnotation", "StreamCopyAnnotation"};
  // Each of the 33 names must resolve in the loaded module.
  for (const char* n : names) EXPECT_NE(GetProcAddress(A().lib.module(), n), nullptr) << n;
}

TEST(Annotations, ADragOverAZoomedPictureMakesARectangleInImagePixels) {
  Control c;
  // Zoom 2.0 with no scroll or shift: a screen point is twice the image point.
  ASSERT_GT(A().draw(&c, 2.0, 0, 0, 0, 0, 0, 0), 0);  // the picture shows at twice its size
  EXPECT_EQ(A().mouse(&c, WM_LBUTTONDOWN, 0, Point(20, 20)), 0);  // no tool chosen yet
  ASSERT_GT(A().menu(&c, AnnoToolRectangle), 0);
  EXPECT_GT(A().mouse(&c, WM_LBUTTONDOWN, 0, Point(20, 20)), 0);
  EXPECT_GT(A().mouse(&c, WM_MOUSEMOVE, 0, Point(40, 30)), 0);
  // Down at (20, 20) and up at (60, 40) on screen, halved by the zoom, give (10, 10) to (30, 20)
  // in image pixels.
  EXPECT_GT(A().mouse(&c, WM_LBUTTONUP, 0, Point(60, 40)), 0);
  EXPECT_EQ(A().count(&c), 1);
  EXPECT_EQ(c.doneCalls, 1);
  // Burned in at the picture's own size: the border runs from (10,10) to (30,20).
  const auto px = Burned(c);
  // Indexed with 50, the default width of Burned.
  auto at = [&](int x, int y) { return px[size_t(y * 50 + x)]; };
  EXPECT_EQ(at(10, 15), (Colour{255, 0, 0}));
  EXPECT_EQ(at(20, 10), (Colour{255, 0, 0}));
  // Only the border is drawn: (10, 15) and (20, 10) lie on edges and are red, (20, 15) is inside
  // and stays white, and (40, 35) lies outside.
  EXPECT_EQ(at(20, 15), (Colour{255, 255, 255}));
  EXPECT_EQ(at(40, 35), (Colour{255, 255, 255}));
  // A right click abandons a drag; deleting the last one empties the page.
  A().mouse(&c, WM_LBUTTONDOWN, 0, Point(0, 0));
  A().mouse(&c, WM_RBUTTONDOWN, 0, Point(0, 0));
  // After the right click the button-up creates nothing: it answers 0 and the count stays 1.
  EXPECT_EQ(A().mouse(&c, WM_LBUTTONUP, 0, Point(5, 5)), 0);
  EXPECT_EQ(A().count(&c), 1);
  EXPECT_GT(A().menu(&c, AnnoDeleteLast), 0);
  EXPECT_EQ(A().count(&c), 0);
  // A command the control does not know answers 0.
  EXPECT_EQ(A().menu(&c, 12345), 0);
}

// Dispatches every queued message, so the painting that showing and updating the window queued has
// run before the annotations are drawn and read.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

TEST(Annotations, DrawnOverTheWindowAtTheControlsZoomAndScroll) {
  Control c(true);
  auto create = A().lib.Entry<CreateBoxProc>("CreateRectangle");
  // Creation returns the count after adding, which is 1 on a fresh control.
  ASSERT_EQ(create(&c, 10, 10, 30, 20, RGB(255, 0, 0)), 1);
  UpdateWindow(c.window);
  Pump();
  // Scrolled 5 pixels right, shifted 3 down: the left border lands at x 5.
  ASSERT_GT(A().draw(&c, 1.0, 5, 0, 0, 3, 0, 0), 0);
  HDC dc = GetDC(c.window);
  // The shift puts the top border at 10 + 3 = 13 and the bottom at 23. So (5, 18) is mid-way down
  // the left border, and (15, 18) is inside the rectangle.
  EXPECT_EQ(GetPixel(dc, 5, 18), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 15, 18) == RGB(255, 0, 0), false);
  ReleaseDC(c.window, dc);
  // A null key matches no control: 0.
  EXPECT_EQ(A().draw(nullptr, 1.0, 0, 0, 0, 0, 0, 0), 0);  // unknown control
}

TEST(Annotations, PagesOfTheFileLoadAndSaveSeparately) {
  Control c;
  auto rect = A().lib.Entry<CreateBoxProc>("CreateRectangle");
  auto line = A().lib.Entry<CreateBoxProc>("CreateLine");
  auto label = A().lib.Entry<CreateTextProc>("CreateLabel");
  const std::string file = TempPath("pages.ant");
  // Removes any leftover file so that every page read below comes from this test.
  DeleteFileA(file.c_str());
  rect(&c, 1, 1, 8, 8, RGB(0, 0, 255));
  label(&c, 2, 20, "Checked", RGB(0, 0, 0));
  // Page 2 holds the rectangle and the label.
  ASSERT_GT(A().save(&c, 2, file.c_str()), 0);
  A().clear(&c);
  line(&c, 0, 0, 49, 39, RGB(0, 255, 0));
  // Saving page 5 onto the existing file must keep page 2; the load below shows that it did.
  ASSERT_GT(A().save(&c, 5, file.c_str()), 0);
  A().clear(&c);
  ASSERT_GT(A().load(&c, 2, file.c_str()), 0);
  EXPECT_EQ(A().count(&c), 2);
  auto px = Burned(c);
  // (1, 4) lies on the rectangle's left edge, at x 1 between y 1 and y 8, and is blue.
  EXPECT_EQ(px[size_t(4 * 50 + 1)], (Colour{0, 0, 255}));
  ASSERT_GT(A().load(&c, 5, file.c_str()), 0);
  EXPECT_EQ(A().count(&c), 1);
  px = Burned(c);
  // On the line from (0, 0) to (49, 39), x 25 gives y = 25 * 39 / 49, about 19.9, so the pixel at
  // y 20 is green.
  EXPECT_EQ(px[size_t(20 * 50 + 25)], (Colour{0, 255, 0}));  // on the diagonal
  ASSERT_GT(A().load(&c, 3, file.c_str()), 0);  // no such page: nothing
  EXPECT_EQ(A().count(&c), 0);
  // A damaged file: an error, and the file stays as it is.
  WriteBytes(file, {'j', 'u', 'n', 'k'});
  // Gives the control something to write, so the refused save has content it would otherwise have
  // saved.
  line(&c, 0, 0, 1, 1, 0);
  EXPECT_LE(A().load(&c, 2, file.c_str()), 0);
  EXPECT_LE(A().save(&c, 2, file.c_str()), 0);
  // Still the four bytes: neither the load nor the save touched the file.
  EXPECT_EQ(ReadBytes(file).size(), 4u);
  DeleteFileA(file.c_str());
}

TEST(Annotations, StreamsCopiesAndOrderBetweenControls) {
  Control a, b;
  auto rect = A().lib.Entry<CreateBoxProc>("CreateRectangle");
  auto poly = A().lib.Entry<CreatePointsProc>("CreatePolygon");
  auto image = A().lib.Entry<CreateImageProc>("CreateImage");
  auto streamSave = A().lib.Entry<StreamSaveProc>("StreamSaveAnnotation");
  auto streamLoad = A().lib.Entry<StreamLoadProc>("StreamLoadAnnotation");
  auto copy = A().lib.Entry<CopyAnnotationProc>("CopyAnnotation");
  auto exchange = A().lib.Entry<ExchangeAnnotationProc>("ExchangeAnnotation");
  auto remove = A().lib.Entry<RemoveAnnotationProc>("RemoveAnnotation");
  auto streamRemove = A().lib.Entry<StreamRemoveProc>("StreamRemoveAnnotation");
  auto streamInsert = A().lib.Entry<StreamInsertProc>("StreamInsertAnnotation");
  const POINT tri[3] = {{0, 0}, {10, 0}, {5, 8}};
  // Creation returns the new count: 1, then 2. A polygon of one point is refused with 0.
  EXPECT_EQ(rect(&a, 0, 0, 5, 5, 0), 1);
  EXPECT_EQ(poly(&a, tri, 3, 0), 2);
  EXPECT_EQ(poly(&a, tri, 1, 0), 0);
  EXPECT_EQ(image(&a, 0, 0, 5, 5, nullptr), 0);  // pictures in annotations: not supported
  HGLOBAL stream = nullptr;
  // The save allocates a global block into stream. The caller frees it once another control has
  // loaded from it.
  ASSERT_GT(streamSave(&a, &stream), 0);
  ASSERT_GT(streamLoad(&b, stream), 0);
  GlobalFree(stream);
  EXPECT_EQ(A().count(&b), 2);
  // Indices start at 0: index 1 is the triangle, so b goes from 2 to 3. Index 7 does not exist and
  // gives 0.
  EXPECT_GT(copy(&a, 1, &b), 0);
  EXPECT_EQ(A().count(&b), 3);
  EXPECT_EQ(copy(&a, 7, &b), 0);
  EXPECT_GT(exchange(&b, 0, 2), 0);
  // With three annotations the valid indices are 0 to 2, so 3 is refused.
  EXPECT_EQ(exchange(&b, 0, 3), 0);
  // Takes annotation 0 out of b into a new stream, and count drops to 2. Inserting at 2, the end,
  // puts it back.
  ASSERT_GT(streamRemove(&b, 0, &stream), 0);
  EXPECT_EQ(A().count(&b), 2);
  ASSERT_GT(streamInsert(&b, 2, stream), 0);
  GlobalFree(stream);
  EXPECT_EQ(A().count(&b), 3);
  EXPECT_GT(remove(&b, 2), 0);
  // After the first removal b holds two, so index 2 no longer exists.
  EXPECT_EQ(remove(&b, 2), 0);
  EXPECT_EQ(A().count(nullptr), 0);
}

}  // namespace
}  // namespace imagelib::testing
