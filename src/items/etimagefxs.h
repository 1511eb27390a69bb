#pragma once

// Effects applied to a picture when it is fetched from the image cache; part of the cache
// key. Bit 0 (value 1): grey scale.
using ETImageFXs = int;
