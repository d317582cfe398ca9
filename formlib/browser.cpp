/*
 * Looks up the http open command in the registry, read-only. It passes that command text and the
 * URL to BrowserCommand, which builds a program and an argument string. It then runs them through
 * the shell, owned by the main form when there is one.
 */
#include "formlib/browser.h"

#include <windows.h>
#include <shellapi.h>

#include "formlib/browsercommand.h"
#include "gui/application.h"
#include "gui/exception.h"
#include "gui/registry.h"
#include "gui/text.h"

namespace formlib {

void OpenUrlInBrowser(const std::string& url) {
  gui::Registry registry(KEY_READ);
  registry.SetRootKey(HKEY_CLASSES_ROOT);
  if (!registry.OpenKeyReadOnly("http\\shell\\open\\command")) return;
  std::string commandText;
  try {
    commandText = registry.ReadString("Default");
  } catch (const gui::ERegistryException&) {
    return;
  }
  registry.CloseKey();
  auto command = BrowserCommand(commandText, url);
  // A missing key, an unreadable value or a URL that BrowserCommand refuses each end the call with
  // nothing run.
  if (!command) return;
  HWND owner = gui::App().MainForm() ? gui::App().MainForm()->Handle() : nullptr;
  std::wstring file = gui::Widen(command->file);
  std::wstring parameters = gui::Widen(command->parameters);
  // Empty parameters are passed as a null pointer, so the shell gets no argument string at all.
  ShellExecuteW(owner, nullptr, file.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                SW_SHOW);
}

}  // namespace formlib
