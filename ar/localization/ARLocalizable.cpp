/*
 * Adapts the callback form of setupLocalization to a future.
 */
#include "ar/localization/ARLocalizable.hpp"

#include <memory>

namespace wyvo {

std::future<void> ARLocalizable::setupLocalization(OnError onError) {
    // The promise is held through a shared_ptr because a std::function must be copyable and a
    // promise is not.
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    setupLocalization(std::move(onError), [promise](std::exception_ptr error) {
        if (error) {
            promise->set_exception(error);
        } else {
            promise->set_value();
        }
    });
    return future;
}

}  // namespace wyvo
