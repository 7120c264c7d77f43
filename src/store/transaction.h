#pragma once

#include "store/connection.h"

namespace huji::store {

// Begins a write transaction in the connection's backend's words on construction; rolls back on
// destruction unless committed.
class Transaction {
  public:
    explicit Transaction(Connection& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

  private:
    Connection& db_;
    bool open_ = true;
};

}  // namespace huji::store
