// Cloakpad: a pass phrase becomes a SHA-256 key, and a line of text is encrypted
// with RC4 or GOST 28147-89 and decrypted again as a check.
#include "apps/cloakpad/CipherForm.h"
#include "gui/MainWindow.h"

int main(int argc, char* argv[]) {
  gui::Application application(argc, argv, "Cloakpad");
  const auto form = cloakpad::NewCipherForm();
  form->form->SetIcon("cloakpad");
  return application.Run(*form->form, [&form] { form->ShowStartMessage(); });
}
