# Collects sources by pattern; targets are made only once their folder holds sources,
# so a subsystem can start empty.
function(talvix_glob out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()
