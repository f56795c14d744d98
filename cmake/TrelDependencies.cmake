# Every third-party package is found here, once, so modules only name targets.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Network Xml Sql Core5Compat Test)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(OpenSSL REQUIRED)
find_package(QuaZip-Qt6 1.4 REQUIRED)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(Boost 1.74 REQUIRED)
find_package(TBB REQUIRED)
# The desktop keyring (Secret Service) that holds the remembered account password.
find_package(Qt6Keychain REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(DNSSD REQUIRED IMPORTED_TARGET avahi-compat-libdns_sd)
pkg_check_modules(AVAHI_CLIENT REQUIRED IMPORTED_TARGET avahi-client)
# Avahi asks for -D_REENTRANT, which glibc no longer reads (g++ defines _GNU_SOURCE) but
# which would make every library above the network one compile its own precompiled header.
foreach(avahi PkgConfig::DNSSD PkgConfig::AVAHI_CLIENT)
    get_target_property(avahi_options ${avahi} INTERFACE_COMPILE_OPTIONS)
    if(avahi_options)
        list(REMOVE_ITEM avahi_options -D_REENTRANT)
        set_target_properties(${avahi} PROPERTIES INTERFACE_COMPILE_OPTIONS "${avahi_options}")
    endif()
endforeach()

# Heavy, slow-to-compile libraries are looked up lazily by the modules that
# fence them in (CGAL, OpenVDB, libnest2d): see trel_find_cgal() and friends. So are
# the packages no library links yet (FreeType, libpng, qrcodegen): the module that
# comes to need one calls its trel_find_...() first. Their targets are global, so one
# lookup serves every folder.
macro(trel_find_freetype)
    if(NOT TARGET Freetype::Freetype)
        find_package(Freetype REQUIRED GLOBAL)
    endif()
endmacro()

macro(trel_find_png)
    if(NOT TARGET PNG::PNG)
        find_package(PNG REQUIRED GLOBAL)
    endif()
endmacro()

macro(trel_find_qrcodegen)
    if(NOT TARGET PkgConfig::QRCODEGEN)
        pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET GLOBAL qrcodegencpp)
    endif()
endmacro()
macro(trel_find_cgal)
    if(NOT TARGET CGAL::CGAL)
        find_package(CGAL 5.5 REQUIRED)
    endif()
endmacro()

macro(trel_find_openvdb)
    if(NOT TARGET OpenVDB::openvdb)
        list(APPEND CMAKE_MODULE_PATH /usr/lib/x86_64-linux-gnu/cmake/OpenVDB)
        find_package(OpenVDB REQUIRED)
    endif()
endmacro()

macro(trel_find_nest2d)
    if(NOT TARGET trel_nest2d_headers)
        find_package(NLopt REQUIRED CONFIG)
        add_library(trel_nest2d_headers INTERFACE)
        # The placer runs every start point of every candidate as a task of its own: with
        # std threading each is a new thread, which costs far more than the work. oneTBB's
        # pool runs them for the cost of the work.
        target_compile_definitions(trel_nest2d_headers INTERFACE
            LIBNEST2D_GEOMETRIES_clipper LIBNEST2D_OPTIMIZER_nlopt LIBNEST2D_THREADING_tbb)
        target_link_libraries(trel_nest2d_headers INTERFACE
            PkgConfig::POLYCLIPPING NLopt::nlopt Boost::headers TBB::tbb)
    endif()
endmacro()

# GMP directly (limb routines and integers) for the boolean kernel's exact arithmetic.
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp)
pkg_check_modules(GMPXX REQUIRED IMPORTED_TARGET gmpxx) # rational references in tests
