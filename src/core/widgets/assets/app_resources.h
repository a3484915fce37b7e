#pragma once

// The resource files under assets/ (every .qrc: the icons of the whole console, the media icons, the
// catalogue's and the warehouse's, the directory's pictures, the raster images). In the application's
// build they live in a static library, whose resources are available only once initialised: everything
// that reads a ":/assets/..." path calls this first. It initialises them once.
class AppResources {
public:
    static void ensureLoaded();
};
