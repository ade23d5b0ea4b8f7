vemra32 -u examples/dosfiles.txt
