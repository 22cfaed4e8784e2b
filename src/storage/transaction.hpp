#pragma once

namespace zuna::storage {

class Connection;

// Begins a transaction; commit() ends it, the destructor rolls back an uncommitted one
// without throwing. A writing transaction takes the write lock at once, so that two processes
// never both read and then wait on each other to write. Inside an open transaction it is a
// savepoint, so that several operations can be made one.
class Transaction {
 public:
  enum class Kind { Read, Write };
  explicit Transaction(Connection& conn, Kind kind = Kind::Write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& conn_;
  bool nested_;
  bool open_ = true;
};

}  // namespace zuna::storage
