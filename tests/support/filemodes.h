#pragma once

#include <sys/stat.h>

#include <QString>

namespace huji::test {

// The process's umask while it lives; the one before is put back afterwards.
class UmaskFor {
  public:
    explicit UmaskFor(mode_t mask) : before_(::umask(mask)) {}
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;
    ~UmaskFor() { ::umask(before_); }

  private:
    mode_t before_;
};

// The permission bits of a file; -1 when there is no such file.
int modeOf(const QString& path);

}  // namespace huji::test
