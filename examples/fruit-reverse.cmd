vemra32 -r < examples/fruit.txt
