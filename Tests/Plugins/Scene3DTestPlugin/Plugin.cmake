# The 3-D test tools stand on the plug-in's own 3-D operator bases and request framework; the
# plug-in's registration units are left out, so the tools name the host's bases as parents.
target_sources(${name} PRIVATE
  ${CMAKE_SOURCE_DIR}/Code/Talvix/VXF_Tool.cpp
  ${CMAKE_SOURCE_DIR}/Code/Talvix/VXF_ToolRequest.cpp
  ${CMAKE_SOURCE_DIR}/Code/Talvix/VXF_MaterialInputs.cpp
  ${CMAKE_SOURCE_DIR}/Code/Talvix/VXF_SceneGeometryOperator3D.cpp
  ${CMAKE_SOURCE_DIR}/Code/Talvix/VXF_DuplicateOperator3D.cpp)
target_link_libraries(${name} PRIVATE talvix_core)
