#pragma once

#include <QString>
#include <stdexcept>

namespace huji::store {

// A failed open or statement. The message is plain Chinese, ready to be shown to the operator.
class StoreError : public std::runtime_error {
  public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

}  // namespace huji::store
