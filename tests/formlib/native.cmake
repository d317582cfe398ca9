native_test(NAME native_formlib_browsercommand
  SOURCES ${TREVALEX_ROOT}/tests/formlib/browsercommand_test.cpp
  LIBS native_formlib)
native_test(NAME native_formlib_news
  SOURCES ${TREVALEX_ROOT}/tests/formlib/news_rules_test.cpp ${TREVALEX_ROOT}/outside/decrypt/decrypt.cpp
  LIBS native_formlib_newsrules)
