#pragma once

#include <cstddef>

/** Interfaces a processor may offer the wrappers around it. They live apart from both sides so
    that a wrapper can ask for them without knowing the product, and the product can offer them
    without knowing its wrappers. Free of framework and wrapper types; include nothing else here.
*/
namespace extensions
{
/** Reads a saved state and says whether it was taken.

    The framework's setStateInformation cannot say so, yet a host must hear that a load failed.
    A wrapper passes the answer on; with a processor that lacks this interface it can only take
    every blob but an empty one.
*/
class StateReader
{
public:
    virtual ~StateReader() = default;

    /** Restores the state from the blob and answers whether it was taken; a blob that is not
        taken changes nothing. */
    virtual bool readState (const void* data, int sizeInBytes) = 0;

    /** The largest blob readState can take. A wrapper that reads a host's stream stops as soon as
        the stream goes past it, without waiting for the rest. */
    [[nodiscard]] virtual std::size_t maxStateBytes() const noexcept = 0;
};
} // namespace extensions
