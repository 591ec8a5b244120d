# Warning-free with -Wall -Wextra; CI turns warnings into errors (ZB_WERROR).
add_compile_options(-Wall -Wextra)
if(ZB_WERROR)
  add_compile_options(-Werror)
endif()
