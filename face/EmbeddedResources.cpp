#include "face/EmbeddedResources.h"

#include <KelvaroBinaryData.h>

static_assert (KelvaroBinaryData::namedResourceListSize == embeddedResourceCount,
               "face/CMakeLists.txt embeds a different number of art files");

// A constant initialiser: usable from any other static initialiser without ordering concerns.
const char* const* const embeddedResourceNames = KelvaroBinaryData::namedResourceList;

const char* findEmbeddedResource (const char* name, int& size) noexcept
{
    return KelvaroBinaryData::getNamedResource (name, size);
}
