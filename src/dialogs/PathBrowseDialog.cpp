#include "dialogs/PathBrowseDialog.h"

#include "base/PathText.h"
#include "desktop/UserPrompts.h"
#include "engine/text/Texts.h"
#include "engine/walk/PathListEntry.h"

#include <sys/stat.h>

namespace gemmary {

namespace {

bool IsFolder(const QString& path)
{
    struct stat status {};
    return ::stat(EncodePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

bool CPathBrowseDialog::Run()
{
    UserPrompts& prompts = UserPrompts::instance();
    const QString chosen = prompts.pickFolder(owner_, Strings::Text(Strings::kSelectPath), startFolder());
    if (chosen.isEmpty())
        return false;
    // A relative path typed in, or a folder the path list cannot hold, is refused with the reason.
    if (const QString problem = PathEntryProblem(chosen); !problem.isEmpty()) {
        prompts.ask(owner_, QMessageBox::Warning, Strings::Text(Strings::kAppTitle), problem, QMessageBox::Ok,
                    QMessageBox::Ok);
        return false;
    }
    // Anything else that is not a folder on disk (a name typed that does not exist, a place
    // without a local path) counts as Cancel.
    if (!IsFolder(chosen))
        return false;
    path_ = chosen;
    return true;
}

} // namespace gemmary
