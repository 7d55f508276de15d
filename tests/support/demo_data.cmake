# Builds the demo data set the tests share (the fixture `demo_data`): DEMO (the demo program) writes it beside
# OUT and it is renamed into place only whole, so a test never copies half a set.
#   cmake -DDEMO=PROGRAM -DOUT=FOLDER -P demo_data.cmake
file(REMOVE_RECURSE "${OUT}.partial" "${OUT}")
execute_process(COMMAND "${DEMO}" "${OUT}.partial" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the demo data set could not be built: ${result}")
endif()
file(RENAME "${OUT}.partial" "${OUT}")
