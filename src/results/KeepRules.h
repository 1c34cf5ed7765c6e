#pragma once
// Which file of a group stays: rules the user lists in order, each breaking the ties of the one
// before, and finally the search's own order. The kept file becomes the group's head; the others
// keep their order behind it, and no file joins or leaves a group.

#include "engine/SearchDriver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace gemmary {

enum class KeepRuleKind : quint8 {
    InFolder,     // below the rule's folder
    Newest,       // latest modification time, as the list shows it (local time: within the hour the
    Oldest,       // clocks go back, two files can tie or swap)
    ShortestPath, // fewest bytes in the whole path
    LongestPath,
    Shallowest, // fewest folders above the file
    Deepest,
    NoCopySuffix, // a name without "(1)", " copy", "~" beats one with it
    First,        // the search's order
};

struct KeepRule {
    KeepRuleKind kind = KeepRuleKind::First;
    QByteArray folder;     // InFolder only: absolute, with no ".", ".." or empty parts; "/" for the root
    QByteArray realFolder; // the same folder with its links resolved, when that differs (the walk
                           // names a file by its path without links when it meets it twice)
};

// True when `name` carries a copy suffix before or after its extension: "a (1).jpg", "a.jpg (2)",
// "a copy.txt", "a copy 3.txt", "a - Copy.txt", "a~.txt", "a.txt~".
bool HasCopySuffix(QByteArrayView name);

// `path` with "." and empty parts left out and ".." taken back, made absolute against
// `workingFolder` when relative; written into `out` (reused: no allocation once it is large enough).
// The root is "/"; any other result has no "/" at the end.
void NormalizePath(QByteArrayView path, QByteArrayView workingFolder, QByteArray& out);

class KeepRules {
public:
    struct Parsed;
    // The command line's text: a comma list of in=PATH, newest, oldest, shortest-path,
    // longest-path, shallowest, deepest, no-copy-suffix, first. Relative folders are taken
    // against `workingFolder`, as are the relative paths of the records later.
    static Parsed Parse(QByteArrayView text, QByteArrayView workingFolder);

    KeepRules() = default;
    KeepRules(std::vector<KeepRule> rules, QByteArray workingFolder);

    // Checks that every keep folder is a folder, and learns its path without links. An error text
    // naming the folder and the cause when one is not.
    QString CheckFolders();

    bool isEmpty() const { return rules_.empty(); }
    const std::vector<KeepRule>& rules() const { return rules_; }

    // Below any keep folder (by whole path components: /a/b holds /a/b/c, never /a/bc). Such a
    // file is never to be acted on.
    bool IsProtected(const FileRecord& record) const;

    // The index in `group.files` of the file to keep.
    std::size_t KeptIndex(const DuplicateGroup& group) const;
    // Moves the kept file to the head; the others stay in their order.
    void Order(DuplicateGroup& group) const;
    void Order(std::vector<DuplicateGroup>& groups) const;

private:
    // Fills `keys` with the file's rank under each rule: lower is better.
    void Keys(const FileRecord& record, std::size_t index, std::vector<qint64>& keys) const;
    // The record's folder, normalized: a view of its own text when that is normal already (the
    // common case, at no cost), else of scratch_. Valid until the next call.
    QByteArrayView NormalFolder(const FileRecord& record) const;
    static bool Below(QByteArrayView folder, const KeepRule& rule);

    std::vector<KeepRule> rules_;
    QByteArray workingFolder_;
    // Reused for every file (so: one thread at a time).
    mutable QByteArray scratch_;
    mutable std::vector<qint64> best_;
    mutable std::vector<qint64> candidate_;
};

struct KeepRules::Parsed {
    std::optional<KeepRules> rules; // empty on a bad rule
    QString error;                  // then: what is wrong, naming the rule
};

} // namespace gemmary
