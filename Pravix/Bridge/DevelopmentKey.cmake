# The payload-encryption key is a secret and is never committed. A build uses the key file named by
# PRAVIX_KEY_FILE; without one it makes a random 32-byte development key in the build folder, once,
# so pages and tests have a key to work with. The app reads the setting "keyFilePath" first and the
# bundle's resource "key.pem" next; this compiled-in file is the last resort.
set(PRAVIX_KEY_FILE "" CACHE FILEPATH
  "Payload-encryption key compiled in as the last-resort default (empty: a generated development key)")
if(PRAVIX_KEY_FILE)
  set(pravix_key_file ${PRAVIX_KEY_FILE})
else()
  set(pravix_key_file ${PROJECT_BINARY_DIR}/generated/key.pem)
  if(NOT EXISTS ${pravix_key_file})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
    execute_process(COMMAND head -c 32 /dev/urandom OUTPUT_FILE ${pravix_key_file} RESULT_VARIABLE key_result)
    if(NOT key_result EQUAL 0)
      message(FATAL_ERROR "Could not make the development key ${pravix_key_file}")
    endif()
    file(CHMOD ${pravix_key_file} PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endif()
target_compile_definitions(pravix_app PRIVATE PRAVIX_DEVELOPMENT_KEY_FILE="${pravix_key_file}")
