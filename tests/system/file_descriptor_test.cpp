#include "system/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace tarnwick {
namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesOnceWhenItGoesOrIsMovedOver) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  {
    FileDescriptor read(ends[0]);
    FileDescriptor write(ends[1]);
    FileDescriptor taken(std::move(write));
    EXPECT_FALSE(write.valid());
    EXPECT_TRUE(isOpen(ends[1]));
    read = std::move(taken);  // the read end is closed, the write end moves in
    EXPECT_FALSE(isOpen(ends[0]));
    EXPECT_EQ(read.get(), ends[1]);
  }
  EXPECT_FALSE(isOpen(ends[1]));
}

TEST(FileDescriptor, CloseReportsItsFailureAndReleasesAllTheSame) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FileDescriptor fd(ends[0]);
  EXPECT_EQ(fd.close(), 0);
  EXPECT_FALSE(fd.valid());
  EXPECT_EQ(fd.close(), 0);  // nothing left to close

  // Closed behind its owner's back: the owner's close says so.
  FileDescriptor stale(ends[1]);
  ASSERT_EQ(::close(ends[1]), 0);
  EXPECT_EQ(stale.close(), EBADF);
  EXPECT_FALSE(stale.valid());
}

}  // namespace
}  // namespace tarnwick
