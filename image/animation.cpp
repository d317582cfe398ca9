// The control's scrolling message and credit roll, moved by step messages,
// and the transition that brings a newly loaded picture on screen.
#include "image/animation.h"

#include <cstring>
#include <exception>

#include "gui/application.h"
#include "gui/graphics.h"
#include "gui/screen.h"
#include "image/effects.h"
#include "image/imagelib.h"
#include "image/multiimage.h"
#include "image/rotatedtext.h"
#include "image/undo.h"
#include "win/handles.h"

namespace image {
namespace {

gui::FontHandle MakeMessageFont(const MessageFont& font) { return MakeTextFont(font, nullptr, 0, DEFAULT_CHARSET); }

// The text's width and height in the message font.
SIZE MeasureText(const std::string& text, HFONT font) {
  SIZE size{0, 0};
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  if (!::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size)) {
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    size = {0, tm.tmHeight};
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return size;
}

// The text drawn at (0, 0) on a bitmap of the back colour.
gui::BitmapHandle RenderText(const std::string& text, HFONT font, const MessageSettings& settings, int width,
                             int height, const std::string& fileName) {
  HDC screen = ::GetDC(nullptr);
  gui::BitmapHandle bmp(::CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1));
  ::ReleaseDC(nullptr, screen);
  if (!bmp)
    throw ErrorInvalid("There is not enough memory to show the text of " + fileName +
                       ". Use a smaller font or a shorter text.");
  win::BitmapDc dc(nullptr, bmp.Get());
  RECT all{0, 0, width, height};
  gui::BrushHandle back(::CreateSolidBrush(gui::ColorToRGB(settings.backColor)));
  ::FillRect(dc.Get(), &all, back.Get());
  HGDIOBJ oldFont = ::SelectObject(dc.Get(), font);
  ::SetBkMode(dc.Get(), TRANSPARENT);
  ::SetTextColor(dc.Get(), gui::ColorToRGB(settings.font.color));
  ::TextOutA(dc.Get(), 0, 0, text.c_str(), int(text.size()));
  ::SelectObject(dc.Get(), oldFont);
  return bmp;
}

void ThrowUnreadable(MessageFileResult r, const std::string& fileName, const std::string& error) {
  if (r == MessageFileResult::Missing)
    throw ErrorInvalid("The file " + fileName + " does not exist. Check its name and folder.");
  if (r == MessageFileResult::Bad) throw ErrorInvalid(error);
}

// Step divider: a step on every (speed + 1)-th message.
bool StepDue(MessageAnimationState& a) {
  if (++a.stepCounter <= a.settings.speed) return false;
  a.stepCounter = 0;
  return true;
}

}  // namespace

MessageAnimationState& TPMultiImage::Animation() {
  if (!animation_) animation_ = std::make_unique<MessageAnimationState>();
  return *animation_;
}

const MessageAnimationState& TPMultiImage::MessageAnimation() { return Animation(); }

void TPMultiImage::StartScrollingMessage(const std::string& fileName) {
  MessageAnimationState& a = Animation();
  picture_.Clear();
  const int width = Width(), height = Height();
  std::string error;
  ThrowUnreadable(ReadScrollMessageFile(fileName, a.settings, a.text, error), fileName, error);
  Repaint();
  const gui::FontHandle font = MakeMessageFont(a.settings.font);
  const SIZE size = MeasureText(a.text, font.Get());
  a.textBitmap = RenderText(a.text, font.Get(), a.settings, size.cx, size.cy, fileName);
  a.areaWidth = width;
  a.areaHeight = height;
  a.textWidth = size.cx;
  a.lineHeight = size.cy;
  a.left = width;
  a.right = width + size.cx;
  a.top = (height - size.cy) / 2;
  a.savedColor = GetColor();
  SetColor(a.settings.backColor);
  scrollingMessage_ = true;
}

void TPMultiImage::StartCreditList(const std::string& fileName) {
  MessageAnimationState& a = Animation();
  picture_.Clear();
  std::string error;
  ThrowUnreadable(ReadCreditFile(fileName, a.settings, a.lines, error), fileName, error);
  a.lineIndex = 0;
  if (!a.lines.empty()) PrepareCreditLine(true);
}

void TPMultiImage::PrepareCreditLine(bool first) {
  MessageAnimationState& a = Animation();
  // The picture is empty while credits roll; only a picture given to the
  // control meanwhile is worth keeping.
  if (!first && ILUndo && !picture_.Empty()) PushUndo(picture_);
  if (a.lines.empty()) return;
  if (a.lineIndex < 0 || size_t(a.lineIndex) >= a.lines.size()) a.lineIndex = 0;
  std::string line = a.lines[size_t(a.lineIndex)];
  if (line.empty()) return;  // passed over: the old text and place stay
  if (line.front() != ' ') line = "  " + line;
  if (line.back() != ' ') line += ' ';
  const int width = Width(), height = Height();
  const gui::FontHandle font = MakeMessageFont(a.settings.font);
  const SIZE size = MeasureText(line, font.Get());
  int w = size.cx;
  const int n = int(line.size());
  if (n > 2) w += w / (n - 2);  // a little room for the blanks
  a.textBitmap = RenderText(line, font.Get(), a.settings, w, size.cy + 5, ImageName());
  a.text = line;
  a.areaWidth = width;
  a.areaHeight = height;
  a.textWidth = w;
  a.lineHeight = size.cy;
  a.left = (width - w) / 2;
  a.top = height;
  a.bottom = height + size.cy;
  if (first || !creditMessage_) a.savedColor = GetColor();
  SetColor(a.settings.backColor);
  if (HandleAllocated()) {
    gui::WindowDc dc(Handle());
    RECT client{};
    ::GetClientRect(Handle(), &client);
    gui::BrushHandle back(::CreateSolidBrush(gui::ColorToRGB(a.settings.backColor)));
    ::FillRect(dc.Get(), &client, back.Get());
  }
  creditMessage_ = true;
}

void TPMultiImage::StopMessageAnimation(bool clearPicture) {
  if (animation_ && (scrollingMessage_ || creditMessage_)) SetColor(animation_->savedColor);
  scrollingMessage_ = creditMessage_ = false;
  if (clearPicture) picture_.Clear();
}

bool TPMultiImage::OnAnimationMessage(UINT msg) {
  if (msg != kScrollStepMessage && msg != kCreditStepMessage) return false;
  if (transitionRunning_) return true;  // nothing moves while a picture comes on screen
  try {
    if (msg == kScrollStepMessage && scrollingMessage_ && StepDue(Animation())) ScrollStep();
    if (msg == kCreditStepMessage && creditMessage_ && StepDue(Animation())) CreditStep();
  } catch (const std::exception& e) {
    StopMessageAnimation(false);
    ReportException(e);
  }
  return true;
}

namespace {
void DrawTextBitmap(HWND hwnd, const MessageAnimationState& a, int height) {
  if (!hwnd || !a.textBitmap) return;
  gui::WindowDc dc(hwnd);
  win::BitmapDc mem(nullptr, a.textBitmap.Get());
  ::BitBlt(dc.Get(), a.left, a.top, a.textWidth, height, mem.Get(), 0, 0, SRCCOPY);
}
}  // namespace

void TPMultiImage::ScrollStep() {
  MessageAnimationState& a = Animation();
  --a.left;
  --a.right;
  if (a.right < 0) {
    a.left = a.areaWidth;
    a.right = a.areaWidth + a.textWidth;
  }
  DrawTextBitmap(HandleAllocated() ? Handle() : nullptr, a, a.lineHeight);
}

void TPMultiImage::CreditStep() {
  MessageAnimationState& a = Animation();
  --a.top;
  --a.bottom;
  if (a.top < -a.lineHeight - 5) {
    if (a.lines.empty()) {
      a.top = a.areaHeight;
      a.bottom = a.areaHeight + a.lineHeight;
    } else {
      a.lineIndex = size_t(a.lineIndex) + 1 >= a.lines.size() ? 0 : a.lineIndex + 1;
      PrepareCreditLine(false);
    }
  }
  DrawTextBitmap(HandleAllocated() ? Handle() : nullptr, a, a.lineHeight + 5);
}

// --- transition ----------------------------------------------------------------

void TPMultiImage::RunTransition(Bitmap& incoming) {
  if (incoming.Empty()) return;
  struct Running {
    explicit Running(bool& flag) : flag_(flag), cursor_(gui::Screen().Cursor()) { flag_ = true; }
    ~Running() {
      gui::Screen().SetCursor(cursor_);
      flag_ = false;
    }
    bool& flag_;
    gui::CursorId cursor_;
  } running(transitionRunning_);
  gui::App().ProcessMessages();
  gui::Screen().SetCursor(gui::crHourGlass);

  // The picture keeps the bitmap that was loaded; the effect only shows it.
  picture_.SetPalette(incoming.ReleasePalette());
  picture_.SetHandle(incoming.ReleaseHandle());
  if (!HandleAllocated() || !::IsWindowVisible(Handle()) || Width() <= 0 || Height() <= 0) return;

  // The effect brings on what Paint shows, drawn off screen first.
  gui::WindowDc window(Handle());
  gui::BitmapHandle work(::CreateCompatibleBitmap(window.Get(), Width(), Height()));
  if (!work) return;  // no room for it: the picture simply paints
  try {
    win::BitmapDc mem(nullptr, work.Get());
    gui::Canvas canvas(mem.Get());
    Paint(canvas);
  } catch (const std::exception&) {
    return;
  }
  // The effect draws the window while the program's messages are handled;
  // a paint meanwhile would show the whole picture at once.
  const HWND hwnd = Handle();
  ::ValidateRect(hwnd, nullptr);
  PlayTransition(FXMethod, window.Get(), work.Get(), FXColRowThick, FXDelay);
  // A failed effect leaves the window part drawn, and a successful one drew
  // its later steps over what a paint showed meanwhile (a cut, a paste, a
  // zoom key): the window ends showing the picture as it is now.
  if (::IsWindow(hwnd)) {
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
  }
}

}  // namespace image
