/*
 * Decides which file of a duplicate group is kept. Parse turns the user's text into rules, and
 * CheckFolders then adds the link-free form of each keep folder, which later comparisons use
 * beside the written one. For each file, Keys makes one number per rule; KeptIndex compares these
 * vectors from the first rule on, and Order moves the winner to the front. IsProtected uses the
 * same folder test but ignores the order of the rules. After CheckFolders, folders are compared as
 * text, without asking the file system.
 */
#include "results/KeepRules.h"

#include "base/PathText.h"
#include "base/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace gemmary {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops the digits at the end; false when there were none.
bool DropDigits(QByteArrayView& s)
{
    // The caller's view itself gets shorter, so the caller goes on with what stands before the
    // digits.
    const qsizetype before = s.size();
    while (!s.isEmpty() && IsDigit(s.back()))
        s.chop(1);
    return s.size() < before;
}

bool EndsWithCopyWord(QByteArrayView s)
{
    // " copy" in any case: "a copy", "a - Copy".
    constexpr QByteArrayView kWord = " copy";
    // Strictly longer: a name that is nothing but " copy" has no original name in front and does
    // not count.
    return s.size() > kWord.size() && s.last(kWord.size()).compare(kWord, Qt::CaseInsensitive) == 0;
}

// `s` (a whole name, or the part before one of its dots) ends with a copy suffix.
bool EndsWithCopySuffix(QByteArrayView s)
{
    if (s.endsWith('~'))
        return s.size() > 1;
    // "a (12)" loses ")" and then "12", leaving "a (", which passes. "(1)" leaves a lone "(" and
    // fails, and "a ()" fails for want of digits. No space is needed, so "a(1)" counts too.
    if (s.endsWith(')')) {
        QByteArrayView inner = s.chopped(1);
        return DropDigits(inner) && inner.endsWith('(') && inner.size() > 1;
    }
    if (EndsWithCopyWord(s))
        return true;
    // "a copy 3" loses its digit and then the space, and "a copy" is tested again. "a copy3" fails
    // because no space is left at the end.
    QByteArrayView numbered = s;
    return DropDigits(numbered) && numbered.endsWith(' ') && EndsWithCopyWord(numbered.chopped(1));
}

struct RuleName {
    const char* name;
    KeepRuleKind kind;
};
// InFolder is not in the table because it carries a path; Parse handles "in=" before it looks
// here.
constexpr RuleName kRuleNames[] = {
    {"newest", KeepRuleKind::Newest},         {"oldest", KeepRuleKind::Oldest},
    {"shortest-path", KeepRuleKind::ShortestPath}, {"longest-path", KeepRuleKind::LongestPath},
    {"shallowest", KeepRuleKind::Shallowest}, {"deepest", KeepRuleKind::Deepest},
    {"no-copy-suffix", KeepRuleKind::NoCopySuffix}, {"first", KeepRuleKind::First},
};

// Appends the parts of `path` to the normalized path in `out`.
void AppendParts(QByteArrayView path, QByteArray& out)
{
    qsizetype at = 0;
    while (at < path.size()) {
        qsizetype end = path.indexOf('/', at);
        if (end < 0)
            end = path.size();
        const QByteArrayView part = path.sliced(at, end - at);
        at = end + 1;
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // Cuts the last part off: "/a/b" becomes "/a". With nothing left to cut, lastIndexOf
            // gives -1, which max turns into 0, so ".." at the root stays at the root.
            out.truncate(std::max<qsizetype>(out.lastIndexOf('/'), 0));
            continue;
        }
        out += '/';
        out += part;
    }
}

} // namespace

bool HasCopySuffix(QByteArrayView name)
{
    if (EndsWithCopySuffix(name))
        return true;
    // Before an extension, or before any of several ("a (1).tar.gz"); a leading dot starts no extension.
    for (qsizetype dot = name.indexOf('.', 1); dot > 0; dot = name.indexOf('.', dot + 1))
        if (EndsWithCopySuffix(name.first(dot)))
            return true;
    return false;
}

void NormalizePath(QByteArrayView path, QByteArrayView workingFolder, QByteArray& out)
{
    // `out` is emptied before the inputs are read, so neither `path` nor `workingFolder` may be a
    // view of it. With "/home/u" as working folder, "../x" becomes "/home/x".
    out.clear();
    if (!path.startsWith('/'))
        AppendParts(workingFolder, out);
    AppendParts(path, out);
    if (out.isEmpty())
        out = "/";
}

KeepRules::Parsed KeepRules::Parse(QByteArrayView text, QByteArrayView workingFolder)
{
    Parsed parsed;
    std::vector<KeepRule> rules;
    qsizetype at = 0;
    // `at` may equal the size, after a final comma or for an empty text; that pass yields an empty
    // item, which is skipped. Thus "newest,,first," gives two rules, and a text of commas alone
    // reaches the error for an empty list. A comma always ends an item, so a folder with a comma
    // in its name cannot be written here.
    while (at <= text.size()) {
        qsizetype end = text.indexOf(',', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView item = text.sliced(at, end - at);
        at = end + 1;
        if (item.isEmpty())
            continue;
        if (item.startsWith("in=")) {
            const QByteArrayView folder = item.sliced(3);
            if (folder.isEmpty()) {
                parsed.error = QStringLiteral("The keep rule \"in=\" names no folder: write in=PATH.");
                return parsed;
            }
            KeepRule& rule = rules.emplace_back();
            rule.kind = KeepRuleKind::InFolder;
            NormalizePath(folder, workingFolder, rule.folder);
            continue;
        }
        const RuleName* found = nullptr;
        for (const RuleName& r : kRuleNames)
            if (item == QByteArrayView(r.name))
                found = &r;
        if (!found) {
            parsed.error = QStringLiteral("Unknown keep rule \"%1\": use in=PATH, newest, oldest, shortest-path, "
                                          "longest-path, shallowest, deepest, no-copy-suffix or first.")
                               .arg(DecodePath(item));
            return parsed;
        }
        rules.push_back(KeepRule{found->kind, {}, {}});
    }
    if (rules.empty()) {
        parsed.error = QStringLiteral("The keep rules are empty: name at least one, e.g. in=PATH or newest.");
        return parsed;
    }
    // The working folder is copied, because the parsed rules may outlive the text behind the view
    // and need it for relative records.
    parsed.rules = KeepRules(std::move(rules), workingFolder.toByteArray());
    return parsed;
}

KeepRules::KeepRules(std::vector<KeepRule> rules, QByteArray workingFolder)
    : rules_(std::move(rules)), workingFolder_(std::move(workingFolder))
{
}

QString KeepRules::CheckFolders()
{
    for (KeepRule& rule : rules_) {
        if (rule.kind != KeepRuleKind::InFolder)
            continue;
        struct stat st {};
        if (::stat(rule.folder.constData(), &st) != 0) {
            // Saved at once, since the calls that build the message may change errno.
            const int error = errno;
            return QStringLiteral("The keep folder \"%1\" cannot be used: %2.").arg(DecodePath(rule.folder), ErrorText(error));
        }
        if (!S_ISDIR(st.st_mode))
            return QStringLiteral("The keep folder \"%1\" is not a folder.").arg(DecodePath(rule.folder));
        // With a null buffer realpath allocates the result by malloc, hence the free. When it
        // fails, realFolder stays empty and Below passes over it.
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(rule.folder.constData(), nullptr), &std::free);
        if (real && rule.folder != real.get())
            rule.realFolder = real.get();
    }
    return {};
}

QByteArrayView KeepRules::NormalFolder(const FileRecord& record) const
{
    const QByteArrayView folder = record.folder(); // ends with "/"
    bool normal = folder.startsWith('/');
    // Looks at each character that follows a slash, to find an empty, "." or ".." part. Reading at
    // i + 1 and i + 2 stays inside the view only because the folder ends with "/": a dot is then
    // not the last character. "/a/.b/" is normal, "/a/../" is not.
    for (qsizetype i = 1; normal && i < folder.size(); ++i)
        if (folder[i - 1] == '/')
            normal = folder[i] != '/' && !(folder[i] == '.' && (folder[i + 1] == '/' || (folder[i + 1] == '.' && folder[i + 2] == '/')));
    // The closing slash goes, to match the form NormalizePath gives the rule folders; the root
    // keeps its only one.
    if (normal)
        return folder.size() == 1 ? folder : folder.chopped(1);
    NormalizePath(folder, workingFolder_, scratch_);
    return scratch_;
}

bool KeepRules::Below(QByteArrayView folder, const KeepRule& rule)
{
    const auto below = [folder](const QByteArray& keep) {
        // An empty realFolder means there is no second form. Without this test it would be a
        // prefix of every absolute folder and match them all.
        if (keep.isEmpty())
            return false;
        // The root needs its own case: for "/a" the character after the prefix "/" is "a", not a
        // slash, and the test below would fail.
        if (keep == "/")
            return true;
        return folder.startsWith(keep) && (folder.size() == keep.size() || folder[keep.size()] == '/');
    };
    return below(rule.folder) || below(rule.realFolder);
}

bool KeepRules::IsProtected(const FileRecord& record) const
{
    QByteArrayView folder;
    for (const KeepRule& rule : rules_) {
        if (rule.kind != KeepRuleKind::InFolder)
            continue;
        // A null view means not normalized yet, so the work is done at most once per file, and not
        // at all without a folder rule.
        if (folder.isNull())
            folder = NormalFolder(record);
        if (Below(folder, rule))
            return true;
    }
    return false;
}

void KeepRules::Keys(const FileRecord& record, std::size_t index, std::vector<qint64>& keys) const
{
    keys.resize(rules_.size());
    QByteArrayView folder;
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        const KeepRule& rule = rules_[r];
        qint64& key = keys[r];
        // ~x turns the order around without the overflow of -x.
        switch (rule.kind) {
        case KeepRuleKind::InFolder:
            if (folder.isNull())
                folder = NormalFolder(record);
            key = Below(folder, rule) ? 0 : 1;
            break;
        case KeepRuleKind::Newest:
            // Later times must rank lower: ticks 5 and 3 become -6 and -4, so 5 wins.
            key = ~record.writeTime.ticks;
            break;
        case KeepRuleKind::Oldest:
            key = record.writeTime.ticks;
            break;
        case KeepRuleKind::ShortestPath:
        case KeepRuleKind::LongestPath: {
            const qint64 length = record.folder().size() + record.name().size();
            key = rule.kind == KeepRuleKind::ShortestPath ? length : ~length;
            break;
        }
        case KeepRuleKind::Shallowest:
        case KeepRuleKind::Deepest: {
            // Counts slashes in the folder as recorded: "/a/b/" gives 3 and "/" gives 1.
            const qint64 depth = record.folder().count('/');
            key = rule.kind == KeepRuleKind::Shallowest ? depth : ~depth;
            break;
        }
        case KeepRuleKind::NoCopySuffix:
            key = HasCopySuffix(record.name()) ? 1 : 0;
            break;
        case KeepRuleKind::First:
            // Indexes differ within a group, so this rule leaves no tie and rules listed after it
            // have no effect.
            key = qint64(index);
            break;
        }
    }
}

std::size_t KeepRules::KeptIndex(const DuplicateGroup& group) const
{
    // Also covers an empty group, whose files[0] must not be read.
    if (rules_.empty() || group.files.size() < 2)
        return 0;
    Keys(group.files[0], 0, best_);
    std::size_t kept = 0;
    for (std::size_t i = 1; i < group.files.size(); ++i) {
        Keys(group.files[i], i, candidate_);
        // Strictly better only: on a tie the earlier file stays, so the search's order decides last.
        if (candidate_ < best_) {
            // The swap keeps both buffers allocated; the old best left in candidate_ is
            // overwritten by the next Keys call.
            std::swap(best_, candidate_);
            kept = i;
        }
    }
    return kept;
}

void KeepRules::Order(DuplicateGroup& group) const
{
    const std::size_t kept = KeptIndex(group);
    // Rotates only the files up to the kept one: with 2 kept, A B C D becomes C A B D.
    if (kept > 0)
        std::rotate(group.files.begin(), group.files.begin() + qsizetype(kept), group.files.begin() + qsizetype(kept) + 1);
}

void KeepRules::Order(std::vector<DuplicateGroup>& groups) const
{
    for (DuplicateGroup& group : groups)
        Order(group);
}

} // namespace gemmary
