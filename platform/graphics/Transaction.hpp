#pragma once
// Layer transactions: begin and commit bracket a group of layer changes. Changes take effect on the model
// values at once (nothing is deferred or interpolated here, see Animation.hpp), so a transaction only
// groups; begin and commit pair up and nest. Main thread only.
#include <cstddef>

namespace ca {

class Transaction {
  public:
    static void begin();
    // Ends the innermost open transaction; without one, nothing.
    static void commit();
    // The number of transactions begun and not yet committed.
    static std::size_t depth();
};

}  // namespace ca
