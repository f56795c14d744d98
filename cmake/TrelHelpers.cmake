# trel_add_module(NAME <folder> [SOURCES ...] [DEPENDS ...] [PUBLIC_DEPENDS ...])
# builds the static library trel_<folder> with the project's shared defaults.
# Without SOURCES it takes every .h and .cpp under the folder, so that adding a
# file needs no edit here.
set(TREL_WARNINGS -Wall -Wextra)

function(trel_apply_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_17)
    set_target_properties(${target} PROPERTIES
        CXX_EXTENSIONS OFF
        AUTOMOC ON
        AUTORCC ON
        POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE ${TREL_WARNINGS})
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
endfunction()

function(trel_add_module)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS;PUBLIC_DEPENDS;RESOURCES" ${ARGN})
    set(target trel_${ARG_NAME})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    add_library(${target} STATIC ${ARG_SOURCES} ${ARG_RESOURCES})
    trel_apply_defaults(${target})
    # Headers are included as "<folder>/Header.h" from anywhere.
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPENDS} PRIVATE ${ARG_DEPENDS})
endfunction()

# trel_add_resources(<folder> <prefix> FILES ...) compiles files of resources/<prefix>/
# into trel_<folder>, where the module and its tests find them at ":/<prefix>/...".
# Files are named relative to resources/<prefix>/ (absolute paths, as from a glob, are
# taken as they are). One call per module and prefix.
function(trel_add_resources module prefix)
    cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
    set(base ${PROJECT_SOURCE_DIR}/resources/${prefix})
    set(files)
    foreach(file IN LISTS ARG_FILES)
        if(IS_ABSOLUTE ${file})
            list(APPEND files ${file})
        else()
            list(APPEND files ${base}/${file})
        endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "trel_${module}_${prefix}" name)
    qt_add_resources(trel_${module} ${name} PREFIX "/${prefix}" BASE ${base} FILES ${files})
endfunction()

# trel_add_test(NAME <tst_name> SOURCES ... [DEPENDS ...] [GL])
# GL tests need a real X display (run under xvfb-run); the others run offscreen.
function(trel_add_test)
    cmake_parse_arguments(ARG "GL" "NAME" "SOURCES;DEPENDS;RESOURCES" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES} ${ARG_RESOURCES})
    trel_apply_defaults(${ARG_NAME})
    target_link_libraries(${ARG_NAME} PRIVATE trel_testsupport Qt6::Test ${ARG_DEPENDS})
    target_compile_definitions(${ARG_NAME} PRIVATE
        TREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    if(ARG_GL)
        set_tests_properties(${ARG_NAME} PROPERTIES LABELS gl
            ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;AVAHI_COMPAT_NOWARN=1")
    else()
        set_tests_properties(${ARG_NAME} PROPERTIES LABELS headless
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AVAHI_COMPAT_NOWARN=1")
    endif()
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 300)
endfunction()

# trel_add_bench(NAME <bench_name> SOURCES ... [DEPENDS ...]) builds a Google Benchmark
# program, or a plain program when NOBENCHLIB is given. Benchmarks are never run by ctest.
function(trel_add_bench)
    cmake_parse_arguments(ARG "NOBENCHLIB" "NAME" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_NOBENCHLIB AND NOT TARGET benchmark::benchmark)
        return()
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    trel_apply_defaults(${ARG_NAME})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS})
    if(NOT ARG_NOBENCHLIB)
        target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark)
    endif()
endfunction()

# trel_add_module_tests(DEPENDS ...) makes one test of every tst_*.cpp in the
# current folder; a file named tst_*_gl.cpp is an OpenGL test.
function(trel_add_module_tests)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source IN LISTS test_sources)
        get_filename_component(name ${source} NAME_WE)
        if(name MATCHES "_gl$")
            trel_add_test(NAME ${name} SOURCES ${source} DEPENDS ${ARG_DEPENDS} GL)
        else()
            trel_add_test(NAME ${name} SOURCES ${source} DEPENDS ${ARG_DEPENDS})
        endif()
    endforeach()
endfunction()
