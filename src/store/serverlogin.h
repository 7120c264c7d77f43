#pragma once

#include <QString>
#include <optional>

// Who this workstation process is on a server whose operators log in as roles of their own: after
// the login dialog the server, not the workstation, judges every statement by that role's rights.
namespace huji::store {

struct ServerLogin {
    QString role;
    QString password;
    bool operator==(const ServerLogin&) const = default;
};

// The login every following server connection of this process uses; none before the login, or on
// a register whose workstations share one role.
std::optional<ServerLogin> serverLogin();
void setServerLogin(const std::optional<ServerLogin>& login);

}  // namespace huji::store
