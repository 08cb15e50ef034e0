/*
 * Counts open transactions in one process-wide counter; commit decrements it but never below zero,
 * so an unpaired commit does nothing.
 */
#include "platform/graphics/Transaction.hpp"

namespace ca {

namespace {
std::size_t& openTransactions() {
    static std::size_t open = 0;
    return open;
}
}  // namespace

void Transaction::begin() {
    ++openTransactions();
}

void Transaction::commit() {
    if (openTransactions() > 0) --openTransactions();
}

std::size_t Transaction::depth() {
    return openTransactions();
}

}  // namespace ca
