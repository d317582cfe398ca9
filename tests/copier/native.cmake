native_test(NAME native_copier_rules DIR tests/copier SOURCES rules_test.cpp LIBS native_copier)
native_test(NAME native_copier_layout DIR tests/copier SOURCES copylayout_test.cpp LIBS native_copier)
