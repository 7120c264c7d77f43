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

// A write refused because another workstation wrote first: a key it now holds, or a change the
// server could not put after its own. The operation that met it may try again or say why.
class ConflictError : public StoreError {
  public:
    ConflictError(const QString& message, bool duplicateKey) : StoreError(message), duplicateKey_(duplicateKey) {}
    bool duplicateKey() const { return duplicateKey_; }

  private:
    bool duplicateKey_;
};

// The register's server could not be reached (or refused the connection): the program goes on,
// and each operation fails until the server is back.
class UnreachableError : public StoreError {
  public:
    using StoreError::StoreError;
};

// The server refused the role's password: the login's answer, not a server away.
class LoginRefusedError : public UnreachableError {
  public:
    using UnreachableError::UnreachableError;
};

}  // namespace huji::store
