// Placeholder until the mask engine lands: accepts every file.
#include "masks/MaskList.h"

namespace gemmary {

class FileMask {};

MaskList::MaskList() = default;
MaskList::~MaskList() = default;
MaskList::MaskList(MaskList&&) noexcept = default;
MaskList& MaskList::operator=(MaskList&&) noexcept = default;

void MaskList::Build(QByteArrayView, QByteArrayView) {}
bool MaskList::Accepts(QByteArrayView) { return true; }

} // namespace gemmary
