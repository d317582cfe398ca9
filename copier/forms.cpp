#include "copier/forms.h"

namespace copier {

TAboutForm* AboutForm = nullptr;
TProgressForm* ProgressForm = nullptr;
TNextPageForm* NextPageForm = nullptr;
TCreditsForm* CreditsForm = nullptr;

}  // namespace copier
