#pragma once

/** The index of the art compiled into every deliverable: the face's image sets at 1x, 2x and 3x,
    the "art" layout document, and the kit's shared art ("charset", "common" and the logo).
    The names are the file names made into identifiers ("cap0@1x.png" is "cap01x_png"), the face's
    folder first, then the kit's, each sorted by file name. */
inline constexpr int embeddedResourceCount = 48;

/** The resource names, embeddedResourceCount of them. The address identifies this source in the
    kit's art cache. */
extern const char* const* const embeddedResourceNames;

/** The bytes of a named resource, with their count in size; null and size 0 for any other name.
    The bytes live for the whole program and must not be freed. */
[[nodiscard]] const char* findEmbeddedResource (const char* name, int& size) noexcept;
