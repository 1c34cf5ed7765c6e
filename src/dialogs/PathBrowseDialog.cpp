#include "dialogs/PathBrowseDialog.h"

#include "dialogs/UserPrompts.h"
#include "engine/PathText.h"
#include "engine/Texts.h"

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
    const QString chosen = UserPrompts::instance().pickFolder(owner_, Strings::Text(Strings::kSelectPath), startFolder());
    // Anything that is not a folder on disk (nothing chosen, a name typed that does not exist, a
    // place without a local path) counts as Cancel.
    if (chosen.isEmpty() || !IsFolder(chosen))
        return false;
    path_ = chosen;
    return true;
}

} // namespace gemmary
