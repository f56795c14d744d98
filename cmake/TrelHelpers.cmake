# trel_add_module(NAME <folder> [SOURCES ...] [DEPENDS ...] [PUBLIC_DEPENDS ...] [NO_PCH])
# builds the static library trel_<folder> with the project's shared defaults.
# Without SOURCES it takes every .h and .cpp under the folder, so that adding a
# file needs no edit here.
set(TREL_WARNINGS -Wall -Wextra)
set(TREL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

function(trel_apply_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_17)
    set_target_properties(${target} PROPERTIES
        CXX_EXTENSIONS OFF
        AUTOMOC ON
        AUTORCC ON
        POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE ${TREL_WARNINGS})
    if(TREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
endfunction()

# trel_module_target(<out> <folder>): "support/ui" -> trel_support_ui.
function(trel_module_target out folder)
    string(REPLACE "/" "_" name "${folder}")
    set(${out} trel_${name} PARENT_SCOPE)
endfunction()

function(trel_add_module)
    cmake_parse_arguments(ARG "NO_PCH" "NAME" "SOURCES;DEPENDS;PUBLIC_DEPENDS;RESOURCES" ${ARGN})
    if(NOT ARG_NAME IN_LIST TREL_MODULES)
        message(FATAL_ERROR "Library '${ARG_NAME}' is not in TREL_MODULES; add it at its place in the order.")
    endif()
    trel_module_target(target ${ARG_NAME})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
        # A nested library (support/ui inside support) owns its own files.
        foreach(module IN LISTS TREL_MODULES)
            if(module MATCHES "^${ARG_NAME}/")
                list(FILTER ARG_SOURCES EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${module}/")
            endif()
        endforeach()
    endif()
    add_library(${target} STATIC ${ARG_SOURCES} ${ARG_RESOURCES})
    trel_apply_defaults(${target})
    # Headers are included as "<folder>/Header.h" from anywhere.
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPENDS} PRIVATE ${ARG_DEPENDS})
    # OpenVDB's headers need Qt's keyword macros off (QT_NO_FOREACH, no emit), which the
    # Qt-first precompiled header cannot give; NO_PCH opts a library out by hand.
    _trel_link_closure(${target} closure)
    if("Qt6::Gui" IN_LIST closure AND NOT ARG_NO_PCH
       AND NOT "OpenVDB::openvdb" IN_LIST ARG_DEPENDS AND NOT "OpenVDB::openvdb" IN_LIST ARG_PUBLIC_DEPENDS)
        trel_use_pch(${target} LIBRARY)
    endif()
endfunction()

# trel_use_pch(<target> LIBRARY|TEST) gives target the precompiled Qt and standard
# headers of cmake/pch. The libraries share one, built by trel_pch. Qt Test defines
# the folder of each test, so the tests of one folder share one, built by the first.
# oneTBB (and OpenVDB over it) names functions emit(), which Qt's headers define away,
# so a source that includes them compiles without the Qt-first header.
function(trel_use_pch target kind)
    if(NOT TREL_USE_PCH)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            file(STRINGS ${path} tbb REGEX "^#[ \t]*include[ \t]*<(tbb|oneapi/tbb|openvdb)/")
            if(tbb)
                set_source_files_properties(${path} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
    if(kind STREQUAL "LIBRARY")
        # A package whose compile flags reach the system or Qt headers (as DNS-SD's
        # -D_REENTRANT) makes the shared header unusable: such a library compiles its own.
        # Package-prefixed defines (BOOST_..., OPENVDB_...) do not matter to it.
        _trel_link_closure(${target} closure)
        foreach(link IN LISTS closure)
            if(TARGET ${link} AND NOT link MATCHES "^(Qt6|Wrap[A-Za-z]*|OpenGL)::")
                get_target_property(defines ${link} INTERFACE_COMPILE_DEFINITIONS)
                get_target_property(options ${link} INTERFACE_COMPILE_OPTIONS)
                if("${defines};${options}" MATCHES "(^|;|-D|:)_[A-Za-z]|(^|;)-(pthread|f|m)")
                    target_precompile_headers(${target} PRIVATE ${TREL_PCH_DIR}/TrelPch.h)
                    return()
                endif()
            endif()
        endforeach()
        if(NOT TARGET trel_pch)
            add_library(trel_pch STATIC ${TREL_PCH_DIR}/TrelPch.cpp)
            trel_apply_defaults(trel_pch)
            target_link_libraries(trel_pch PRIVATE Qt6::Core Qt6::Gui)
            target_precompile_headers(trel_pch PRIVATE ${TREL_PCH_DIR}/TrelPch.h)
        endif()
        target_precompile_headers(${target} REUSE_FROM trel_pch)
        return()
    endif()
    get_directory_property(provider TREL_PCH_TEST_PROVIDER)
    if(provider)
        target_precompile_headers(${target} REUSE_FROM ${provider})
    else()
        target_precompile_headers(${target} PRIVATE ${TREL_PCH_DIR}/TrelTestPch.h)
        set_directory_properties(PROPERTIES TREL_PCH_TEST_PROVIDER ${target})
    endif()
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
    trel_module_target(target ${module})
    string(MAKE_C_IDENTIFIER "${target}_${prefix}" name)
    qt_add_resources(${target} ${name} PREFIX "/${prefix}" BASE ${base} FILES ${files})
endfunction()

# trel_add_test(NAME <tst_name> SOURCES ... [DEPENDS ...] [GL] [CORE_HARNESS])
# GL tests need a real X display (run under xvfb-run); the others run offscreen.
# CORE_HARNESS links only the harness part that needs no scene (trel_testsupport_core),
# for the tests of the libraries below scene.
function(trel_add_test)
    cmake_parse_arguments(ARG "GL;CORE_HARNESS" "NAME" "SOURCES;DEPENDS;RESOURCES" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES} ${ARG_RESOURCES})
    trel_apply_defaults(${ARG_NAME})
    if(ARG_CORE_HARNESS)
        set(harness trel_testsupport_core)
    else()
        set(harness trel_testsupport)
    endif()
    target_link_libraries(${ARG_NAME} PRIVATE ${harness} Qt6::Test ${ARG_DEPENDS})
    # A test's own code runs its cases once; the libraries under test keep their full
    # optimisation, and -O1 takes a fifth to a third off each test's compile.
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${ARG_NAME} PRIVATE -O1)
    endif()
    trel_use_pch(${ARG_NAME} TEST)
    # A test includes its own .moc, which leaves AUTOMOC's collection file empty:
    # loading the precompiled header would be its whole cost.
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${ARG_NAME} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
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
    # The benches' shared helpers (BenchMemory.h and the like) sit in bench/.
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS})
    if(NOT ARG_NOBENCHLIB)
        target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark)
    endif()
endfunction()

# trel_add_module_tests(DEPENDS ...) makes one test of every tst_*.cpp in the
# current folder; a file named tst_*_gl.cpp is an OpenGL test. The folder under
# tests/ names the library; below scene the tests get the scene-free harness.
function(trel_add_module_tests)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(RELATIVE_PATH module ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    list(FIND TREL_MODULES "${module}" rank)
    list(FIND TREL_MODULES scene scene_rank)
    if(rank EQUAL -1)
        message(FATAL_ERROR "tests/${module} is not the folder of a library in TREL_MODULES.")
    endif()
    set(harness)
    if(rank LESS scene_rank)
        set(harness CORE_HARNESS)
    endif()
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source IN LISTS test_sources)
        get_filename_component(name ${source} NAME_WE)
        if(name MATCHES "_gl$")
            trel_add_test(NAME ${name} SOURCES ${source} DEPENDS ${ARG_DEPENDS} GL ${harness})
        else()
            trel_add_test(NAME ${name} SOURCES ${source} DEPENDS ${ARG_DEPENDS} ${harness})
        endif()
    endforeach()
endfunction()

# The link closure of a target: every library it links, directly or through others.
function(_trel_link_closure target out)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        set(links)
        get_target_property(type ${current} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND links ${iface})
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link MATCHES "\\$<" OR link IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${link})
            list(APPEND queue ${link})
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The ctest "layering": includes of src/ and tests/ and the links of every library
# follow TREL_MODULES. The links are written at configure time for the script.
function(trel_add_layering_check)
    if(NOT TREL_BUILD_TESTS)
        return()
    endif()
    find_program(TREL_PYTHON3 NAMES python3 REQUIRED)
    set(manifest "")
    foreach(module IN LISTS TREL_MODULES)
        if(module STREQUAL "app")
            set(target TrelDental)
        else()
            trel_module_target(target ${module})
        endif()
        if(TARGET ${target})
            _trel_link_closure(${target} closure)
            string(APPEND manifest "${module}:${closure}\n")
        endif()
    endforeach()
    set(links ${CMAKE_BINARY_DIR}/layering-links.txt)
    file(WRITE ${links} "${manifest}")
    string(REPLACE ";" "," headless "${TREL_HEADLESS_MODULES}")
    string(REPLACE ";" "," widgets "${TREL_WIDGET_MODULES}")
    set(script ${PROJECT_SOURCE_DIR}/tools/check_layering.py)
    add_test(NAME layering COMMAND ${TREL_PYTHON3} ${script}
        --source ${PROJECT_SOURCE_DIR} --headless ${headless} --widgets ${widgets} --links ${links})
    add_test(NAME layering_selftest COMMAND ${TREL_PYTHON3} ${script} --self-test)
endfunction()
