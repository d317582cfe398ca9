// The image suite's Wine tests start as the program does: the GUI
// library, the control's registration, the suite's unit start-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "gui/application.h"
#include "image/multiimage.h"
#include "image/unit.h"

#ifdef IMAGE_TEST_CHILD
// The program started again by its own tests as a second process
// ("--child ..."), e.g. another program on the clipboard.
int ImageTestChild(int argc, char** argv);
#endif

int main(int argc, char** argv) {
#ifdef IMAGE_TEST_CHILD
  if (argc > 1 && std::string(argv[1]) == "--child") return ImageTestChild(argc, argv);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  // The saving (printing) tests list what they wrote for the native check;
  // a list of an earlier run must not be judged again.
#ifdef IMAGE_TEST_MANIFEST
  ::DeleteFileA(IMAGE_TEST_MANIFEST);
#else
  ::DeleteFileA("image-out\\saved\\manifest.txt");
#endif
  gui::App().Initialize();
  image::RegisterControls();
  image::UnitStartup();
  const int result = RUN_ALL_TESTS();
  gui::App().Reset();
  image::UnitShutdown();
  return result;
}
