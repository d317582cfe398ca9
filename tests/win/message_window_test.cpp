// The message window: what is posted to it reaches its procedure through
// the thread's message loop, whatever kind of window it is, several
// windows share one class, and its class comes back after it was
// unregistered.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "win/message_window.h"

namespace {

// Every window in this file uses this one class, and the last test unregisters it, so any window
// made after that test must register the class again.
const wchar_t kClass[] = L"TrevalexWinTestWindow";
// This value lies in the WM_APP range, which DefWindowProcW does not handle, so a window without a
// procedure answers it with 0.
const UINT kPing = WM_APP + 7;

struct Received {
  HWND hwnd;
  WPARAM wp;
  LPARAM lp;
};

// Dispatches what is waiting in this thread's queue.
void PumpWaiting() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// A message window that records every kPing it gets.
struct Recorder {
  // The lambda holds this. Since got is declared before window, it is built before the window and
  // destroyed after it, so the procedure never records into a vector that is not there.
  explicit Recorder(const win::MessageWindowOptions& options)
      : window(kClass,
               [this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                 // All other messages, including the ones sent during creation and destruction,
                 // get the default handling.
                 if (msg != kPing) return ::DefWindowProcW(hwnd, msg, wp, lp);
                 got.push_back({hwnd, wp, lp});
                 return 0;
               },
               options) {}
  std::vector<Received> got;
  win::MessageWindow window;
};

TEST(MessageWindow, DeliversAPostedMessageToItsOwnProcedureForEitherKind) {
  const struct {
    win::MessageWindowOptions options;
    const char* kind;
  } kinds[] = {
      {win::MessageWindowOptions(), "message-only"},
      {win::MessageWindowOptions::Hidden(WS_POPUP, WS_EX_TOOLWINDOW, L"Parent"), "hidden top-level"},
  };
  for (const auto& k : kinds) {
    // Two live windows of the same kind show that a second window can be made while the class is
    // already registered.
    Recorder first(k.options), second(k.options);
    ASSERT_TRUE(first.window) << k.kind;
    ASSERT_TRUE(second.window) << k.kind << ": a second window of the class";
    EXPECT_FALSE(::IsWindowVisible(first.window.Handle())) << k.kind;

    ASSERT_TRUE(::PostMessageW(first.window.Handle(), kPing, 11, 22));
    ASSERT_TRUE(::PostMessageW(second.window.Handle(), kPing, 33, 44));
    // PostMessageW only queues the message, so nothing reaches the procedure until PumpWaiting
    // dispatches it from this thread's queue.
    EXPECT_TRUE(first.got.empty()) << k.kind << ": nothing before the loop runs";
    PumpWaiting();

    ASSERT_EQ(first.got.size(), 1u) << k.kind;
    EXPECT_EQ(first.got[0].hwnd, first.window.Handle());
    EXPECT_EQ(first.got[0].wp, 11u);
    EXPECT_EQ(first.got[0].lp, 22);
    // Each window posted different numbers (11,22 and 33,44), so a message delivered to the wrong
    // procedure would show up here as the wrong wp.
    ASSERT_EQ(second.got.size(), 1u) << k.kind << ": each window answers its own";
    EXPECT_EQ(second.got[0].wp, 33u);
  }
}

TEST(MessageWindow, AHiddenWindowIsATopLevelWindowWithItsTitle) {
  win::MessageWindow hidden(kClass, nullptr, win::MessageWindowOptions::Hidden(WS_POPUP, 0, L"TolkParent"));
  win::MessageWindow messageOnly(kClass, nullptr);
  ASSERT_TRUE(hidden);
  ASSERT_TRUE(messageOnly);
  // A parent of the desktop window means the window is top-level, while a message-only window is
  // parented elsewhere.
  EXPECT_EQ(::GetAncestor(hidden.Handle(), GA_PARENT), ::GetDesktopWindow()) << "can own a dialog";
  EXPECT_NE(::GetAncestor(messageOnly.Handle(), GA_PARENT), ::GetDesktopWindow());
  wchar_t title[32] = {};
  ::GetWindowTextW(hidden.Handle(), title, 32);
  EXPECT_STREQ(title, L"TolkParent");
}

TEST(MessageWindow, WithoutAProcedureDefWindowProcAnswers) {
  win::MessageWindow window(kClass, nullptr, win::MessageWindowOptions::Hidden(WS_POPUP, 0, L"abc"));
  ASSERT_TRUE(window);
  // With a null procedure, DefWindowProcW answers with the length of the title "abc", which is 3.
  EXPECT_EQ(::SendMessageW(window.Handle(), WM_GETTEXTLENGTH, 0, 0), 3);
  EXPECT_EQ(::SendMessageW(window.Handle(), kPing, 1, 2), 0);
}

TEST(MessageWindow, GoesWithItsOwnerAndItsClassComesBackAfterUnregistering) {
  HWND gone = nullptr;
  {
    Recorder r{win::MessageWindowOptions()};
    gone = r.window.Handle();
    ASSERT_TRUE(::IsWindow(gone));
  }
  // Leaving the scope destroyed the Recorder, and its window went with it.
  EXPECT_FALSE(::IsWindow(gone));

  // The scanner session unregisters its class when it lets its window go.
  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  // UnregisterClassW fails while a window of the class still exists, so this also checks that no
  // window is left.
  ASSERT_TRUE(::UnregisterClassW(kClass, module));
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_FALSE(::GetClassInfoExW(module, kClass, &info));

  // Constructing a MessageWindow must register the class again, because GetClassInfoExW has just
  // shown that it is gone.
  Recorder again{win::MessageWindowOptions()};
  ASSERT_TRUE(again.window) << "the class is registered again";
  ::PostMessageW(again.window.Handle(), kPing, 5, 6);
  PumpWaiting();
  ASSERT_EQ(again.got.size(), 1u);
  EXPECT_EQ(again.got[0].lp, 6);
}

}  // namespace
