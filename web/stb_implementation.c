/* The stb decoders and writer the engine calls (PNG in and out, Ogg Vorbis), compiled once for
   the browser build from the same Debian headers; the desktop links Debian's libstb instead. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_vorbis.h>
