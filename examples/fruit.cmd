vemra32 examples/fruit.txt
