#pragma once

namespace clapwrap
{
/** What a processor implements to tell the CLAP layer whether it took a state blob.

    The framework's setStateInformation cannot say so, yet the host must hear that a load failed.
    A processor with this interface is asked and its answer passed on; one without it is taken
    to accept any blob but an empty one. Free of CLAP and framework types, so that a processor
    can implement it without knowing the layer.
*/
class StateReader
{
public:
    virtual ~StateReader() = default;

    /** Restores the state from the blob and answers whether it was taken; a blob that is not
        taken changes nothing. */
    virtual bool readState (const void* data, int sizeInBytes) = 0;
};
} // namespace clapwrap
