# Precompiled headers: the Qt, standard and GoogleTest headers nearly every unit parses. Kept
# lean, so that a unit still has to include what it uses beyond them (a build with
# -DORATELLE_PRECOMPILED_HEADERS=OFF shows a missing include). One header per kind of target.
option(ORATELLE_PRECOMPILED_HEADERS "Build with precompiled headers" ON)

set(ORATELLE_PCH_STD
  <algorithm> <any> <cmath> <coroutine> <exception> <functional> <map> <memory> <optional>
  <stdexcept> <string> <type_traits> <utility> <vector>)
set(ORATELLE_PCH_QT <QString> <QObject> <QVariant> <QFuture> <QPromise>)
set(ORATELLE_PCH_AREA ${ORATELLE_PCH_STD} ${ORATELLE_PCH_QT})
set(ORATELLE_PCH_AREA_UI ${ORATELLE_PCH_AREA} <QWidget>)
set(ORATELLE_PCH_TEST ${ORATELLE_PCH_AREA_UI} <QTest> <gtest/gtest.h> <gmock/gmock.h>)

# oratelle_precompile_headers(TARGET AREA|AREA_UI|TEST)
# The first target of a kind (core, core_ui, TestMain) builds the header; it must define no
# macro of its own, as GCC uses a header only where every macro it was built with is defined
# alike. Programs (benchmarks, tools) take AREA or AREA_UI: their flags agree with the libraries'.
function(oratelle_precompile_headers target kind)
  if(NOT ORATELLE_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(donor GLOBAL PROPERTY ORATELLE_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${ORATELLE_PCH_${kind}})
    set_property(GLOBAL PROPERTY ORATELLE_PCH_DONOR_${kind} ${target})
  endif()
endfunction()
