#pragma once

namespace vk
{
/** A product's embedded resources as the kit sees them. The kit owns nothing here: the names and
    the bytes the lookup returns must stay valid for the life of the program. The address of the
    names array identifies the source in the art cache. */
struct ArtSource
{
    using Lookup = const char* (*) (const char* name, int& size);

    const char* const* names = nullptr;
    int count = 0;
    Lookup lookup = nullptr;
};
} // namespace vk
