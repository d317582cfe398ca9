// The Wine prefix as scripts/prepare-prefix leaves it: the faces that Wine
// draws the window frame (Marlett: the symbols of the caption buttons) and
// the dialogs (Tahoma) with are there, not replaced by another face that
// shows letters in place of the symbols.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win/handles.h"

namespace {

// The face GDI gives a request for the face Name.
std::wstring FaceGivenFor(const std::wstring& name) {
  LOGFONTW request{};
  request.lfHeight = -16;
  request.lfCharSet = DEFAULT_CHARSET;
  name.copy(request.lfFaceName, LF_FACESIZE - 1);
  win::FontHandle font(::CreateFontIndirectW(&request));
  win::DcHandle dc(::CreateCompatibleDC(nullptr));
  win::SelectGuard selected(dc.Get(), font.Get());
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc.Get(), LF_FACESIZE, face);
  return face;
}

TEST(PreparedPrefix, OffersTheFacesOfTheWindowFrameAndTheDialogs) {
  for (const wchar_t* face : {L"Marlett", L"Tahoma"}) {
    EXPECT_EQ(FaceGivenFor(face), face);
  }
}

}  // namespace
