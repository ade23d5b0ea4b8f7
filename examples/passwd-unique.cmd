vemra32 -p -u examples/passwd
