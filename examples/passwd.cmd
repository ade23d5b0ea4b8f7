vemra32 -p examples/passwd
