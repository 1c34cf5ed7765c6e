/*
 * Runs the folder lister on real files, folders and links in a temporary folder and checks what
 * one listing hands back: its outcome, the order of its entries, the records and the folder's
 * identity. The fixture holds the filter, the cancel flag and the descriptor budget, and a fresh
 * lister is built over them for each listing. A test therefore sets the filter or the cancel flag
 * before it calls List.
 */
#include "engine/walk/FolderListing.h"

#include "engine/Progress.h"
#include "engine/system/Descriptors.h"
#include "engine/system/MountTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gemmary {
namespace {

class FolderListingTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Without it an invalid folder would
    // have an empty path, and At("sub") would name "/sub" at the top of the file system.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // At("") gives the folder itself with a trailing "/".
    QByteArray At(const QByteArray& relative) const { return QFile::encodeName(dir_.path()) + '/' + relative; }
    void File(const QByteArray& relative, const QByteArray& contents) const
    {
        // The ASSERT macros return from this helper only, so the test that called it goes on after
        // a failure.
        const int fd = ::open(At(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
        ::close(fd);
    }
    FolderListing List(const QByteArray& folder, const QByteArray& mask = "*", const MountTable& mounts = {})
    {
        RootMasks masks(mask);
        FolderLister lister(masks, filter_, mounts, cancel_, descriptors_);
        // The root is the temporary folder whatever folder is listed, and it is set before List is
        // called.
        lister.UseRoot(1, QFile::encodeName(dir_.path()));
        FolderListing listing;
        lister.List(folder, listing);
        return listing;
    }

    // gtest builds a new fixture for each test, so every test starts with an empty folder, which
    // is removed with its contents afterwards.
    QTemporaryDir dir_;
    FileFilter filter_;
    CancelFlag cancel_;
    DescriptorBudget descriptors_{4};
};

// Entries in name order, whatever order the file system keeps; the masks and the filter leave
// files out before they become records; links to folders are subfolders, links to files nothing.
TEST_F(FolderListingTest, EntriesComeInNameOrderWithTheKeptFilesMadeIntoRecords)
{
    ASSERT_EQ(::mkdir(At("sub").constData(), 0755), 0);
    // Made before a.txt, so the order of creation differs from the order expected.
    File("b.txt", "bb");
    File("a.txt", "a");
    File("c.dat", "c");
    // Matches the mask, so only the size filter of one byte can leave it out.
    File("empty.txt", "");
    ASSERT_EQ(::symlink("sub", At("link").constData()), 0);
    // The name matches the mask and the target is large enough, so this one is missing from the
    // result only because it is a link to a file.
    ASSERT_EQ(::symlink("a.txt", At("alias.txt").constData()), 0);
    filter_.minSizeFilter = FileSize{1};

    const FolderListing listing = List(QFile::encodeName(dir_.path()), "*.txt");
    ASSERT_EQ(listing.outcome, FolderListing::Outcome::Listed);
    EXPECT_FALSE(listing.incomplete);
    using K = FolderListing::Kind;
    std::vector<std::pair<K, QByteArray>> seen;
    for (const FolderListing::Entry& e : listing.entries)
        seen.emplace_back(e.kind, e.kind == K::File ? listing.files[e.index].path() : listing.subfolders[e.index]);
    // Files and subfolders share one sequence. The mask "*.txt" does not apply to subfolders,
    // whose paths end in "/".
    const std::vector<std::pair<K, QByteArray>> expected = {
        {K::File, At("a.txt")}, {K::File, At("b.txt")}, {K::Subfolder, At("link/")}, {K::Subfolder, At("sub/")}};
    EXPECT_EQ(seen, expected);
    // The indexing below needs two records. EXPECT_EQ on two char pointers compares addresses, so
    // the check of the folder texts asks for one shared buffer, not merely equal text.
    ASSERT_EQ(listing.files.size(), 2u);
    // Every record carries its change time (UTC), which the cache and the re-check before a delete compare.
    for (const FileRecord& file : listing.files) {
        struct stat st {};
        ASSERT_EQ(::lstat(file.path().constData(), &st), 0);
        EXPECT_EQ(file.changeTime, FileTime::fromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec))
            << file.path().constData();
    }
    // One folder text for the records of one listing, with the folder's identity, which a delete
    // checks before it enters the folder through a link.
    EXPECT_EQ(listing.files[0].folder().constData(), listing.files[1].folder().constData());
    EXPECT_EQ(listing.files[0].folderId(), listing.id);

    struct stat st {};
    ASSERT_EQ(::stat(At("").constData(), &st), 0);
    EXPECT_EQ(listing.id, (FileId{quint64(st.st_dev), quint64(st.st_ino)}));
}

TEST_F(FolderListingTest, WhatCannotBeEnteredSaysWhy)
{
    File("file", "x");
    EXPECT_EQ(List(At("missing")).outcome, FolderListing::Outcome::NotOpened);
    EXPECT_EQ(List(At("file")).outcome, FolderListing::Outcome::NotOpened);

    struct stat st {};
    ASSERT_EQ(::stat(At("").constData(), &st), 0);
    // One mountinfo line that declares the device of the temporary folder to be a proc mount, so
    // an ordinary folder counts as virtual.
    const MountTable proc = MountTable::FromMountInfo("30 20 " + QByteArray::number(major(st.st_dev)) + ':'
                                                      + QByteArray::number(minor(st.st_dev)) + " / "
                                                      + QFile::encodeName(dir_.path()) + " rw - proc proc rw\n");
    if (!proc.IsVirtualDevice(st.st_dev))
        GTEST_SKIP() << "the mount table does not read this fixture";
    const FolderListing listing = List(At(""), "*", proc);
    EXPECT_EQ(listing.outcome, FolderListing::Outcome::Virtual);
    // The folder does hold "file", so an empty list shows that nothing was read from it.
    EXPECT_TRUE(listing.entries.empty());
}

TEST_F(FolderListingTest, ACancelStopsBetweenNames)
{
    for (int i = 0; i < 10; ++i)
        File("f" + QByteArray::number(i), "x");
    // Set before the listing starts: the folder still counts as Listed, so that outcome alone does
    // not promise that its names were all read.
    cancel_.cancel();
    const FolderListing listing = List(At(""));
    EXPECT_EQ(listing.outcome, FolderListing::Outcome::Listed);
    EXPECT_TRUE(listing.entries.empty());
}

} // namespace
} // namespace gemmary
