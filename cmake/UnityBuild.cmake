# SPDX-License-Identifier: MIT
# Unity builds. Each target's sources are compiled a few at a time as one
# unit (CMake's UNITY_BUILD), so the headers and the inline code they share -
# GoogleTest, JSON, the engine's own templates - are parsed and optimised once
# per batch instead of once per file. Files of one batch share one scope: a
# helper in an anonymous namespace or a `static` one is visible to the files
# after it. Two files that define the same name there cannot share a batch;
# one of them is listed below and compiled alone. (Sources with their own
# compile definitions are compiled alone by CMake anyway.) A new clash shows
# as a redefinition or ambiguity error naming both files: list one of them
# here, with the name they share. ZV_UNITY_BUILD=OFF builds file by file.

# zv_compile_alone(<target> <files relative to the source root>...)
function(zv_compile_alone target)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

zv_compile_alone(zv_physics engine/physics/SphereCollider.cpp)          # MIN_RADIUS (CapsuleCollider)
zv_compile_alone(zv_app engine/app/ServerSurface.cpp)                   # the X11 headers' macros
zv_compile_alone(zv_platform
  engine/platform/Notifications.cpp engine/platform/Vibrator.cpp        # Slot() (Ads)
  engine/platform/PlayerPrefs.cpp)                                      # State() (Worker)
if(TARGET test_core)
  zv_compile_alone(test_core tests/core/RoutineTest.cpp tests/core/FrameLoopTest.cpp)  # events (LifecycleTest)
  zv_compile_alone(test_game_play tests/game/play/DesignerLoopTest.cpp tests/game/play/TriggerTest.cpp)  # DS (CastTest)
  zv_compile_alone(test_app tests/app/XWindowSize.cpp)                  # the X11 headers' macros
endif()
if(EMSCRIPTEN)
  # The browser build's platform sources fall into other batches.
  zv_compile_alone(zv_platform engine/platform/VideoSource.cpp)         # Slot() (Ads)
endif()
