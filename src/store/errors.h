#pragma once

#include <QString>
#include <stdexcept>

namespace huji::store {

// A failed open or statement. The message is plain Chinese, ready to be shown to the operator.
class StoreError : public std::runtime_error {
  public:
    // Busy: another program holds the register for the moment; the same call may succeed later.
    // Refused: the register was read and holds something this program will not work on.
    enum class Kind { Failed, Busy, Refused };

    explicit StoreError(const QString& message, Kind kind = Kind::Failed)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}
    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }
    bool busy() const { return kind_ == Kind::Busy; }

  private:
    QString message_;
    Kind kind_;
};

}  // namespace huji::store
