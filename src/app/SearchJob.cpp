#include "app/SearchJob.h"

namespace gemmary {

SearchJob::SearchJob(QWidget* window) : window_(window) {}

SearchJob::~SearchJob() = default;

SearchRun SearchJob::Run(const SearchSettings&) { return {}; }

void SearchJob::Cancel() {}

} // namespace gemmary
