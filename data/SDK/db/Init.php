<?php
// ZAV SDK db: small helpers over PDO with prepared statements.
// This file serves GBK builds: the connection speaks GBK, so the values bound
// are quoted as GBK text (a character whose trail byte is "\" stays whole).
function 数据库连接($host, $user, $password, $name) {
    $pdo = new PDO("mysql:host=" . $host . ";dbname=" . $name . ";charset=gbk", $user, $password);
    $pdo->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
    return $pdo;
}
function 数据库查询($pdo, $sql, $params = array()) {
    $statement = $pdo->prepare($sql);
    $statement->execute($params);
    return $statement->fetchAll(PDO::FETCH_ASSOC);
}
function 数据库执行($pdo, $sql, $params = array()) {
    $statement = $pdo->prepare($sql);
    $statement->execute($params);
    return $statement->rowCount();
}
