# trel_add_module(NAME <folder> [SOURCES ...] [DEPENDS ...] [PUBLIC_DEPENDS ...] [NO_PCH])
# builds the static library trel_<folder> with the project's shared defaults.
# Without SOURCES it takes every .h and .cpp under the folder, so that adding a
# file needs no edit here.
set(TREL_WARNINGS -Wall -Wextra)
set(TREL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
# A test's own code runs its cases once; the libraries under test keep their full
# optimisation, and -O0 takes a quarter to a half off each test batch's compile against -O3
# (-O1 a fifth to a third). A test program whose own code carries the work (CGAL or OpenVDB
# references, sampling of whole meshes) keeps -O1 (OPTIMISED): at -O0 its run costs more
# than its compile saves.
set(TREL_TEST_CODE_OPTIONS)
set(TREL_OPTIMISED_TEST_CODE_OPTIONS)
# GCC collects its own garbage from 128 MB on; a test batch peaks at 1 to 2.4 GB, and
# leaving the first GiB uncollected takes about a tenth off the test batches' compile
# (measured: 516 against 468 s of CPU) for 0.2 to 0.5 GB more at the peak. The libraries'
# units gained nothing measurable (2 %), and the CGAL unit would grow past 5 GB, so they
# keep GCC's default.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(TREL_TEST_CODE_OPTIONS -O0)
    set(TREL_OPTIMISED_TEST_CODE_OPTIONS -O1)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND TREL_TEST_CODE_OPTIONS --param=ggc-min-heapsize=1048576)
        list(APPEND TREL_OPTIMISED_TEST_CODE_OPTIONS --param=ggc-min-heapsize=1048576)
    endif()
endif()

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
        # AddressSanitizer's instrumentation makes GCC see uninitialised reads in CGAL's
        # headers that the plain build does not; they stay warnings there.
        if(TREL_SANITIZE STREQUAL "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
        endif()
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
    set(pch FALSE)
    if(TREL_USE_PCH AND "Qt6::Gui" IN_LIST closure AND NOT ARG_NO_PCH
       AND NOT "OpenVDB::openvdb" IN_LIST ARG_DEPENDS AND NOT "OpenVDB::openvdb" IN_LIST ARG_PUBLIC_DEPENDS)
        set(pch TRUE)
    endif()
    trel_use_unity(${target} ${pch})
    if(pch)
        trel_use_pch(${target})
    endif()
endfunction()

# trel_use_unity(<target> <uses-pch>) compiles a library's sources in unity batches of
# TREL_LIB_UNITY_BATCH units (TREL_LIB_UNITY), so that the Qt and project headers are
# parsed once a batch instead of once a unit. A fence unit (CGAL, OpenVDB, oneTBB,
# libnest2d, FreeType) stays out of those batches: its macros and options must not reach
# its neighbours. The fence units of one library that include the same package compile
# together as one unit of their own instead (see _trel_fence_batches). CMake keeps a unit
# with options of its own (COMPILE_OPTIONS and the like) out by itself.
function(trel_use_unity target pch)
    if(NOT TREL_LIB_UNITY)
        return()
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TREL_LIB_UNITY_BATCH})
    _trel_fence_include_regex(fence_regex)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(fence_units)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(STRINGS ${path} fence REGEX "${fence_regex}")
        if(fence)
            set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            list(APPEND fence_units ${path})
        endif()
    endforeach()
    _trel_fence_batches(${target} ${pch} ${fence_units})
    # AUTOMOC's collection unit holds the header mocs of the whole library.
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# _trel_fence_batches(<target> <uses-pch> <unit>...): the fence units of a library that
# include the same package (and, where the library takes the precompiled header, agree on
# it: see trel_use_pch) become one generated unit that includes them. Most of their cost is
# the package's templates, instantiated and optimised once per unit: the CGAL units of
# meshlib share their mesh type, the soup repair, the hole filling and the corefinement
# under the clip, and as one unit they cost about a third of what they cost apart. The
# members stay in the target's sources as headers, so a change to one of them recompiles
# the batch.
function(_trel_fence_batches target pch)
    set(keys)
    foreach(path IN LISTS ARGN)
        _trel_fence_package(${path} package)
        set(own_pch)
        if(pch)
            file(STRINGS ${path} own_pch REGEX "^#[ \t]*include[ \t]*<(tbb|oneapi/tbb|openvdb)/")
        endif()
        if(own_pch)
            set(package ${package}_nopch)
        endif()
        list(APPEND keys ${package})
        list(APPEND units_${package} ${path})
    endforeach()
    list(REMOVE_DUPLICATES keys)
    foreach(key IN LISTS keys)
        list(LENGTH units_${key} count)
        if(count LESS 2)
            continue()
        endif()
        set(content "/* The ${key} units of ${target}, compiled as one (trel_use_unity). */\n")
        foreach(path IN LISTS units_${key})
            string(APPEND content "#include \"${path}\"\n")
        endforeach()
        set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_fence/${key}.cpp)
        # Written only when the list changes, so that a new configure rebuilds nothing.
        file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
        target_sources(${target} PRIVATE ${batch})
        set_source_files_properties(${units_${key}} TARGET_DIRECTORY ${target}
            PROPERTIES HEADER_FILE_ONLY ON)
        set_source_files_properties(${batch} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        if(key MATCHES "_nopch$")
            set_source_files_properties(${batch} TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# _trel_fence_package(<path> <out>): the fence package a source includes first, directly or
# through a header of src/: cgal, openvdb, tbb, libnest2d or freetype.
function(_trel_fence_package path out)
    set(package)
    file(STRINGS ${path} lines REGEX "^#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "<(CGAL|openvdb|tbb|oneapi|libnest2d|ft2build)[/.]")
            set(package ${CMAKE_MATCH_1})
        elseif(line MATCHES "\"([^\"]+\\.h)\"" AND EXISTS ${PROJECT_SOURCE_DIR}/src/${CMAKE_MATCH_1})
            _trel_fence_package(${PROJECT_SOURCE_DIR}/src/${CMAKE_MATCH_1} package)
        endif()
        if(package)
            break()
        endif()
    endforeach()
    string(TOLOWER "${package}" package)
    string(REPLACE "oneapi" "tbb" package "${package}")
    string(REPLACE "ft2build" "freetype" package "${package}")
    set(${out} ${package} PARENT_SCOPE)
endfunction()

# _trel_fence_include_regex(<out>): a regex for an include of a fence library's header,
# directly or through a header of src/ that includes one (found once, to a fixed point).
function(_trel_fence_include_regex out)
    get_property(regex GLOBAL PROPERTY TREL_FENCE_INCLUDE_REGEX)
    if(NOT regex)
        set(alternatives "<(CGAL|openvdb|tbb|oneapi|libnest2d|ft2build)[/.]")
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
        set(changed TRUE)
        while(changed)
            set(changed FALSE)
            set(regex "^#[ \t]*include[ \t]*(${alternatives})")
            foreach(header IN LISTS headers)
                file(STRINGS ${header} fence REGEX "${regex}")
                if(fence)
                    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${header})
                    string(REPLACE "." "\\." name "${name}")
                    string(APPEND alternatives "|\"${name}\"")
                    list(REMOVE_ITEM headers ${header})
                    set(changed TRUE)
                endif()
            endforeach()
        endwhile()
        set_property(GLOBAL PROPERTY TREL_FENCE_INCLUDE_REGEX "${regex}")
    endif()
    set(${out} "${regex}" PARENT_SCOPE)
endfunction()

# trel_use_pch(<target>) gives target the precompiled Qt and standard headers of
# cmake/pch. Every library and test program shares the one header trel_pch builds: a
# second copy costs a minute of CPU and every unit that maps it pays for its size. Flags
# that reach the system or Qt headers must therefore be the same everywhere (DNS-SD's
# -D_REENTRANT is dropped where the package is found); -Winvalid-pch with -Werror turns
# a mismatch into an error instead of a silent slow build.
# oneTBB (and OpenVDB over it) names functions emit(), which Qt's headers define away,
# so a source that includes them compiles without the Qt-first header.
# TEST_CODE gives the test programs' copy, built with their optimisation
# (TREL_TEST_CODE_OPTIONS): GCC refuses a header precompiled with -O for a unit without it.
function(trel_use_pch target)
    cmake_parse_arguments(ARG "TEST_CODE" "" "" ${ARGN})
    if(NOT TREL_USE_PCH)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
            file(STRINGS ${path} tbb REGEX "^#[ \t]*include[ \t]*<(tbb|oneapi/tbb|openvdb)/")
            if(tbb)
                set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
    set(pch trel_pch)
    if(ARG_TEST_CODE AND TREL_TEST_CODE_OPTIONS)
        set(pch trel_pch_tests)
    endif()
    if(NOT TARGET ${pch})
        add_library(${pch} STATIC ${TREL_PCH_DIR}/TrelPch.cpp)
        trel_apply_defaults(${pch})
        target_link_libraries(${pch} PRIVATE Qt6::Core Qt6::Gui)
        target_precompile_headers(${pch} PRIVATE ${TREL_PCH_DIR}/TrelPch.h)
        if(pch STREQUAL "trel_pch_tests")
            target_compile_options(${pch} PRIVATE ${TREL_TEST_CODE_OPTIONS})
        endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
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

# trel_add_bench(NAME <bench_name> SOURCES ... [DEPENDS ...]) builds a Google Benchmark
# program, or a plain program when NOBENCHLIB is given. Benchmarks are never run by ctest.
function(trel_add_bench)
    cmake_parse_arguments(ARG "NOBENCHLIB" "NAME" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_NOBENCHLIB AND NOT TARGET benchmark::benchmark)
        return()
    endif()
    # Every bench is quiet unless started with --debug (BenchQuiet.cpp).
    add_executable(${ARG_NAME} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/BenchQuiet.cpp)
    trel_apply_defaults(${ARG_NAME})
    # The benches' shared helpers (BenchMemory.h and the like) sit in bench/.
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS})
    if(NOT ARG_NOBENCHLIB)
        target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark)
    endif()
endfunction()

# trel_add_test_program(<program> SOURCES ... [DEPENDS ...] [CORE_HARNESS] [OPTIMISED])
# builds one program of test units: every tst_<name>.cpp among SOURCES is a unit, registered by
# its TREL_TEST_*_MAIN and run by ctest as "<program> tst_<name>" under the name
# tst_<name>; a unit named tst_*_gl is an OpenGL test. One program a folder spares two
# hundred AUTOMOC, collection and link steps; its units compile as one unity batch
# (TREL_TEST_UNITY), so that the folder's headers are parsed once and two units that
# define the same name collide at compile time instead of linking one over the other.
# CORE_HARNESS links only the harness part that needs no scene (trel_testsupport_core),
# for the tests of the libraries below scene. OPTIMISED compiles the program's code at -O1
# (see TREL_TEST_CODE_OPTIONS).
function(trel_add_test_program program)
    cmake_parse_arguments(ARG "CORE_HARNESS;OPTIMISED" "" "SOURCES;DEPENDS;RESOURCES" ${ARGN})
    add_executable(${program} ${ARG_SOURCES} ${ARG_RESOURCES})
    trel_apply_defaults(${program})
    if(ARG_CORE_HARNESS)
        set(harness trel_testsupport_core)
    else()
        set(harness trel_testsupport)
    endif()
    target_link_libraries(${program} PRIVATE ${harness} trel_test_runner Qt6::Test ${ARG_DEPENDS})
    if(ARG_OPTIMISED)
        target_compile_options(${program} PRIVATE ${TREL_OPTIMISED_TEST_CODE_OPTIONS})
    else()
        target_compile_options(${program} PRIVATE ${TREL_TEST_CODE_OPTIONS})
    endif()
    target_compile_definitions(${program} PRIVATE
        TREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    if(TREL_TEST_UNITY)
        set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
        # A test class holding a helper of its file's anonymous namespace is fine; in a
        # unity batch GCC cannot tell that file from the batch's own.
        target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
    endif()
    if(ARG_OPTIMISED)
        trel_use_pch(${program})
    else()
        trel_use_pch(${program} TEST_CODE)
    endif()
    # Every unit includes its own .moc, which leaves AUTOMOC's collection file empty.
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${program}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${program} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        if(NOT name MATCHES "^tst_")
            continue()
        endif()
        add_test(NAME ${name} COMMAND ${program} ${name})
        if(name MATCHES "_gl$")
            set_tests_properties(${name} PROPERTIES LABELS gl
                ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;AVAHI_COMPAT_NOWARN=1")
        else()
            set_tests_properties(${name} PROPERTIES LABELS headless
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AVAHI_COMPAT_NOWARN=1")
        endif()
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
        # What the uninstrumented libraries make the sanitizers report is suppressed in
        # tools/tsan.supp and tools/lsan.supp, each entry with why; a report of our own still
        # fails the unit.
        if(TREL_SANITIZE STREQUAL "thread")
            # The level sets run some ten times slower under ThreadSanitizer: QtTest's
            # watchdog and ctest wait as much longer.
            set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                "TSAN_OPTIONS=ignore_noninstrumented_modules=1 suppressions=${PROJECT_SOURCE_DIR}/tools/tsan.supp second_deadlock_stack=1"
                "QTEST_FUNCTION_TIMEOUT=3000000")
            set_tests_properties(${name} PROPERTIES TIMEOUT 3000)
        elseif(TREL_SANITIZE STREQUAL "address")
            set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp")
        endif()
    endforeach()
endfunction()

# trel_add_test(NAME <tst_name> SOURCES ... [DEPENDS ...] [CORE_HARNESS] [OPTIMISED])
# builds a unit as a program of its own, for a test whose headers or flags do not mix with
# its folder's (CGAL, OpenVDB, special floating-point options).
function(trel_add_test)
    cmake_parse_arguments(ARG "GL;CORE_HARNESS;OPTIMISED" "NAME" "SOURCES;DEPENDS;RESOURCES"
        ${ARGN})
    set(harness)
    if(ARG_CORE_HARNESS)
        set(harness CORE_HARNESS)
    endif()
    if(ARG_OPTIMISED)
        list(APPEND harness OPTIMISED)
    endif()
    trel_add_test_program(${ARG_NAME} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS}
        RESOURCES ${ARG_RESOURCES} ${harness})
endfunction()

# trel_add_module_tests(DEPENDS ... [APART tst_name...] [OPTIMISED]) makes the program
# trel_tests_<folder> of every tst_*.cpp in the current folder but those named APART,
# which the folder builds itself with trel_add_test. The folder under tests/ names the
# library; below scene the tests get the scene-free harness. The program's name is left
# in TREL_TEST_PROGRAM for the folder's own additions.
function(trel_add_module_tests)
    cmake_parse_arguments(ARG "OPTIMISED" "" "DEPENDS;APART" ${ARGN})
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
    if(ARG_OPTIMISED)
        list(APPEND harness OPTIMISED)
    endif()
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(apart IN LISTS ARG_APART)
        list(FILTER test_sources EXCLUDE REGEX "/${apart}\\.cpp$")
    endforeach()
    string(REPLACE "/" "_" name "${module}")
    set(program trel_tests_${name})
    trel_add_test_program(${program} SOURCES ${test_sources} DEPENDS ${ARG_DEPENDS} ${harness})
    set(TREL_TEST_PROGRAM ${program} PARENT_SCOPE)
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

# What a target's sources may include: its own links, and of each of those only what it
# hands on (its PUBLIC and INTERFACE links). A library's PRIVATE links reach a program's
# link line but give no include path above it, so they are left out here.
function(_trel_usage_closure target out)
    set(seen)
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue)
    endif()
    while(queue)
        list(POP_FRONT queue current)
        if(current MATCHES "\\$<" OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND queue ${iface})
        endif()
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
    set(usage_manifest "")
    foreach(module IN LISTS TREL_MODULES)
        if(module STREQUAL "app")
            set(target TrelDental)
        else()
            trel_module_target(target ${module})
        endif()
        if(TARGET ${target})
            _trel_link_closure(${target} closure)
            string(APPEND manifest "${module}:${closure}\n")
            _trel_usage_closure(${target} usage)
            string(APPEND usage_manifest "${module}:${usage}\n")
        endif()
    endforeach()
    set(links ${CMAKE_BINARY_DIR}/layering-links.txt)
    file(WRITE ${links} "${manifest}")
    set(usage ${CMAKE_BINARY_DIR}/layering-usage.txt)
    file(WRITE ${usage} "${usage_manifest}")
    string(REPLACE ";" "," headless "${TREL_HEADLESS_MODULES}")
    string(REPLACE ";" "," widgets "${TREL_WIDGET_MODULES}")
    set(script ${PROJECT_SOURCE_DIR}/tools/check_layering.py)
    add_test(NAME layering COMMAND ${TREL_PYTHON3} ${script}
        --source ${PROJECT_SOURCE_DIR} --headless ${headless} --widgets ${widgets} --links ${links}
        --usage ${usage})
    add_test(NAME layering_selftest COMMAND ${TREL_PYTHON3} ${script} --self-test)
    # Failures are results, not QString * out-parameters, in every new declaration.
    set(params ${PROJECT_SOURCE_DIR}/tools/check_out_params.py)
    add_test(NAME out_params COMMAND ${TREL_PYTHON3} ${params} --source ${PROJECT_SOURCE_DIR})
    add_test(NAME out_params_selftest COMMAND ${TREL_PYTHON3} ${params} --self-test)
    # Every mutex of src/ has a row in the lock table of docs/threads.md.
    set(locks ${PROJECT_SOURCE_DIR}/tools/check_locks.py)
    add_test(NAME locks COMMAND ${TREL_PYTHON3} ${locks} --source ${PROJECT_SOURCE_DIR})
    add_test(NAME locks_selftest COMMAND ${TREL_PYTHON3} ${locks} --self-test)
endfunction()
